// The numbering that the parts of the program editor share when they announce changes: the unit notification codes
// with their objects and arguments, the two records that travel with codes 4 and 30, and what the editor's window
// messages are. A record is owned by the sender and lives only for the call; a receiver that keeps anything copies it.
#pragma once

#include <any>
#include <cstdint>
#include <string>

#include "desktop/iec/model/editing/notifications.h"
#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/language/type_numbers.h"
#include "desktop/iec/model/units/unit.h"
#include "platform/controls/geometry.h"

namespace velmora {

class TComponent;

// Sender and object are object references (either may be null); the argument is said beside each code.
enum class UnitNotifyCode : int {
    UnitAdded = 1,               // object: the new unit's template
    UnitDeleting = 2,            // object: the unit, before it goes
    UnitShowInfo = 3,            // object: the unit
    DeclarationsChanged = 4,     // object: the template; argument: const TUnitChangeRecord*
    UnitRenamed = 5,             // object: the unit
    OpenUnitPage = 10,           // object: the unit or its template; argument: int 0, 1 or 2
    ActivePageUnit = 11,         // object: the unit shown, null for the program's own body
    InsertPaletteItem = 12,      // argument: the palette item (const TElementItem*)
    SelectDiagramElement = 13,   // sender: the diagram; argument: the element (TObject*)
    ElementInserting = 14,       // argument: int, the palette's element id (10 a connection line)
    FocusFunction = 20,          // argument: the function's template (TObject*)
    FocusBlock = 21,             // argument: the block's template (TObject*)
    LocateVariable = 22,         // argument: const TDeclarationLocation*
    LocateConstant = 23,         // argument: const TDeclarationLocation*
    DataTypeChanged = 30,        // argument: const TypeChangeNotice*
    ActivePageLanguage = 40,     // argument: int, 3 or 5
    ActiveDesignerChanged = 41,  // argument: the designer (TObject*), null when a page closes
    ElementChanged = 42,
    ActivePageChanged = 50,  // object: the unit, null for the program; argument: the designer (TObject*)
    SelectionChanged = 51,
    InspectorSelection = 52,  // argument: the designer (TObject*)
    DiagramChanged = 53,
    ActiveEditorChanged = 60,  // object: the window that became active, null when none is
    DebugModeChanged = 61,     // argument: int 1 while a program is debugged, else 0
    ProgramBlocksChanged = 70,
    ProgramTypesChanged = 71,   // object: the block, or null
    RefreshDeclarations = 72,   // object: null (repaint only), the program or a unit
    ShowDeclarations = 73,      // object: the unit
    RepaintDeclarations = 74,   // object: the unit, or null
    StoreUnitPage = 75,         // object: the unit
    PaletteInsertState = 80,    // argument: int 5 an insertion is pending, 6 none is
    CreateVarElements = 90,     // object: the diagram's unit; argument: const TFreePinRequest*
    CreateConstElements = 91,   // the same
    ShowCompilerMessage = 100,  // sender: the output pane's message source
};

// Subscriber kinds of the unit notification links.
enum class UnitNotifyLinkKind : int { EditorWindow = 1, Declarations = 2, DebugFrames = 4, Palette = 5, Inspector = 6 };

// Values of the arguments of codes 80 and 61.
constexpr int kPaletteInsertPending = 5;
constexpr int kPaletteInsertNone = 6;
constexpr int kConnectionLineElementId = 10;

enum class TUnitChangeKind : std::uint8_t {
    VarRenamed = 0,
    VarTypeChanged = 1,
    VarInitValueChanged = 2,
    VarPointChanged = 3,
    VarDeleted = 4,
    ConstRenamed = 5,
    ConstTypeChanged = 6,
    ConstValueChanged = 7,
    ConstPointChanged = 8,
    ConstDeleted = 9,
    InterfaceChanged = 10,  // count or order of the inputs or outputs; the other fields stay empty
};

// The argument of code 4. The old name serves the renames, the old type the type changes.
struct TUnitChangeRecord {
    TUnitChangeKind kind = TUnitChangeKind::InterfaceChanged;
    TComponent* object = nullptr;
    std::string oldName;
    IecTypeNo oldTypeNo = 0;
    TTypeClass oldTypeClass = TTypeClass::tcNone;
};

// The argument of codes 22 and 23: a variable's or constant's class and name.
struct TDeclarationLocation {
    std::uint8_t declarationClass = 0;
    std::string name;
};

// The argument of codes 90 and 91.
struct TFreePinRequest {
    TObject* element = nullptr;
    int pinMode = 0;  // 0 the pin at the point, 1 every free input and output pin
    bool named = false;
    TPoint screenPoint;  // where the menu was opened, which names the pin of mode 0
};

inline void NotifyUnits(TObject* sender, TObject* object, UnitNotifyCode code, const std::any& argument = {}) {
    GetUnitNotifyCenter().Notify(sender, object, static_cast<int>(code), argument);
}

// The argument as the kind the code carries; the default when it holds another.
template <class T>
T NotifyArgument(const std::any& argument, T fallback = {}) {
    if (const T* value = std::any_cast<T>(&argument)) return *value;
    return fallback;
}

// What the editor window's messages of 1044 to 1051 are here: calls of TfmCustomIecEditor. The sent ones are direct
// calls, the posted ones queued calls.
enum class EditorWindowMessage : int {
    RebuildAndContinue = 1044,    // posted; 1 Run, 4 StepIn, 5 StepOver
    ShowBreakPointSource = 1045,  // posted; a code address
    ShowCallStackSource = 1046,   // posted; a code address
    InsertDroppedElement = 1047,  // sent by a diagram
    ElementChanging = 1049,       // sent by an element; gives an undo snapshot
    ElementChanged = 1050,        // sent by an element; stores the snapshot
    ShowUnitById = 1051,          // posted by the element menu; a unit id
};

}  // namespace velmora
