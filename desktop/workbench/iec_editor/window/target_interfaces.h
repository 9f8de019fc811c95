// The interfaces through which the editor's commands reach what they work on. An action asks the target that the
// dispatch offers (the focused control, its form, the main form) for one of these, reads its enabled state from a
// query and runs a command. A window, frame or tree item that serves a command implements the interface.
//
// Implementers: IIecProgramUnitTarget the program tree item and the unit tree; IIecVarConstTarget the variable list;
// IBookmarkTarget the Structured Text editor; IIecMoveObjectTarget the variable list and the unit tree;
// IIecTypeListTarget the type list; IIecUnitListTarget the FBD palette; IIecCompileTarget the editor window and the
// program tree item; IIecCompileAllTarget the program folder and program tree items; IIecLineDebugTarget the editor
// window; IBreakPointTarget the debug service frame and the Structured Text editor; IIecCallStackTarget and
// IIecMachineTarget the debug service frame; IVisualToolTarget the editor window and the scheme designer window.
// Nothing implements IIecFileTarget. What a drag carries answers IDataTreeDragObject, of st_view/text_targets.h.
#pragma once

#include <cstdint>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/language/type_numbers.h"
#include "desktop/workbench/iec_editor/window/st_view/text_targets.h"  // IBookmarkTarget, IBreakPointTarget, drags

namespace velmora {

class TObject;

enum class TNewDataObjectType : int { ndoSimple = 0, ndoLinkedWithPoint = 1 };
using TBookmarkNumber = int;  // 1 to 10; 10 is the bookmark that the digit 0 reaches

class IIecProgramUnitTarget {
public:
    virtual ~IIecProgramUnitTarget() = default;
    virtual void AddBlock(IecLangType language) = 0;
    virtual void AddFunction(IecLangType language) = 0;
    virtual void ShowInfo() = 0;
    virtual void ShowSource() = 0;
    virtual void ShowVars() = 0;
    virtual bool CanAddBlock() = 0;
    virtual bool CanAddFunction() = 0;
    virtual bool CanShowInfo() = 0;
    virtual bool CanShowSource() = 0;
    virtual bool CanShowVars() = 0;
};

class IIecVarConstTarget {
public:
    virtual ~IIecVarConstTarget() = default;
    virtual void NewConst(TNewDataObjectType objectType) = 0;
    virtual void NewVar(TNewDataObjectType objectType) = 0;
    virtual bool CanNewConst(TNewDataObjectType objectType) = 0;
    virtual bool CanNewVar(TNewDataObjectType objectType) = 0;
};

class IIecMoveObjectTarget {
public:
    virtual ~IIecMoveObjectTarget() = default;
    virtual void MoveObject(bool down) = 0;
    virtual bool CanMoveObject(bool down) = 0;
    // Two pairs of move actions share Ctrl+Up and Ctrl+Down: the action's tag says which list it is for.
    virtual bool HandlesTag(int tag) = 0;
};

class IIecTypeListTarget {
public:
    virtual ~IIecTypeListTarget() = default;
    virtual void AddDerivedType(bool flag, IecTypeNo parentTypeNo) = 0;
    virtual void AddType(TTypeClass typeClass) = 0;
    virtual bool CanAddDerivedType() = 0;
    virtual bool CanAddType() = 0;
    virtual bool CanSetParentType(IecTypeNo typeNo) = 0;
    virtual void SetCreateByDialog(bool value) = 0;
    virtual void SetParentType(IecTypeNo typeNo) = 0;
    virtual bool GetCreateByDialog() = 0;
};

class IIecUnitListTarget {
public:
    virtual ~IIecUnitListTarget() = default;
    virtual bool CanInsertUnit() = 0;
    virtual bool CanShowUnitSource() = 0;
    virtual void InsertUnit() = 0;
    virtual void ShowUnitSource() = 0;
};

class IIecCompileTarget {
public:
    virtual ~IIecCompileTarget() = default;
    virtual bool CanCheckSyntax() = 0;
    virtual bool HasUnit() = 0;  // no action asks it
    virtual bool CanCompile() = 0;
    virtual bool CheckSyntax() = 0;
    // `index` is the program's place in a compile-all run (0 alone); `silent` leaves out the closing message box.
    virtual bool Compile(int index, bool silent) = 0;
    virtual bool GetLineDebug() = 0;
    virtual void SetLineDebug(bool value) = 0;
    // Attaches or detaches a debugger without building; no action calls it.
    virtual void SetDebuggerAttached(bool value) = 0;
};

class IIecCompileAllTarget {
public:
    virtual ~IIecCompileAllTarget() = default;
    virtual bool CanCompileAll() = 0;
    // The dialog may change the flag, which the caller keeps for its next run.
    virtual void CompileAll(bool& stopOnError) = 0;
};

class IIecLineDebugTarget {
public:
    virtual ~IIecLineDebugTarget() = default;
    virtual bool CanStop() = 0;
    virtual bool CanRun() = 0;
    virtual bool CanStepIn() = 0;
    virtual bool CanStepOver() = 0;
    virtual void Stop() = 0;
    virtual void Run() = 0;
    virtual void StepIn() = 0;
    virtual void StepOver() = 0;
};

class IIecCallStackTarget {
public:
    virtual ~IIecCallStackTarget() = default;
    virtual bool CanShowSource() = 0;
    virtual void ShowSource() = 0;
};

class IIecMachineTarget {
public:
    virtual ~IIecMachineTarget() = default;
    virtual bool CanCopyMachineState() = 0;
    virtual void CopyMachineState() = 0;
};

class IIecFileTarget {
public:
    virtual ~IIecFileTarget() = default;
    virtual bool CanCopyToFile() = 0;
    virtual bool CanPasteFromFile() = 0;
    virtual void CopyToFile() = 0;
    virtual void PasteFromFile() = 0;
};

// The layout commands of diagram elements.
enum class TVisualCommand : int {
    AlignLeft = 1,
    AlignRight = 2,
    AlignHorzCenter = 3,
    AlignTop = 4,
    AlignBottom = 5,
    AlignVertCenter = 6,
    SameHeight = 7,
    SameWidth = 8,
    SameSize = 9,
    SizeToGrid = 10,
    AlignToGrid = 11,
    SnapToGrid = 12,  // a switch
    BringToFront = 13,
    SendToBack = 14,
    SpacingHorz = 15,
    SpacingVert = 16,
};

class IVisualToolTarget {
public:
    virtual ~IVisualToolTarget() = default;
    virtual bool CanExecute(TVisualCommand command) = 0;
    virtual void Execute(TVisualCommand command) = 0;
    virtual bool GetSnapToGrid() = 0;
    virtual bool Supports(TVisualCommand command) = 0;
};

}  // namespace velmora
