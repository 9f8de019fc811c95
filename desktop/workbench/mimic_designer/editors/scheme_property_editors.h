// The property editors of scheme components. Most of them differ only by a table: the names of an enumeration, the
// texts of a fixed list, the captions of a collection's rows. Each family is one class over its table, and each
// editor class the inspector knows is a descriptor naming the family and the table it runs with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/properties/property_editors.h"
#include "platform/components/type_info.h"

namespace velmora {

class TDesignScheme;
class ISchemeServerModule;
class TCollection;

// The type kinds that an editor class can edit: a registration of it for a property of another kind is a mistake.
using TTypeKindMask = std::uint32_t;
constexpr TTypeKindMask KindBit(TypeKind kind) {
    return 1u << static_cast<unsigned>(kind);
}

struct TSchemeEditorClass {
    const TPropertyEditorClass* editorClass = nullptr;
    TTypeKindMask kinds = 0;
};

// Registers every hidden property, editor, category and alias of the scheme components, once; later calls do
// nothing. The workbench calls it before any designer window opens.
void RegisterSchemeComponentProperties();

// The scheme's editor classes by name; null for a name that is none of them nor a standard editor of the designer.
const TSchemeEditorClass* FindSchemeEditorClass(std::string_view name);
void EnumSchemeEditorClasses(const std::function<void(std::string_view, const TSchemeEditorClass&)>& receive);

// The editors of project objects, files, fonts, styles and variables, added to the table by their own file.
void AddObjectPropertyEditors(const std::function<void(const TPropertyEditorClass&, TTypeKindMask)>& add);
void AddEventPropertyEditors(const std::function<void(const TPropertyEditorClass&, TTypeKindMask)>& add);

// The design scheme of the editor's designer and its project's server module; either may be null.
TDesignScheme* EditorDesignScheme(const TVelPropertyEditor& editor);
ISchemeServerModule* EditorServerModule(const TVelPropertyEditor& editor);

// One undo step around a write into every instance. A write that fails part-way still stores the step, so that
// Ctrl+Z takes back the instances already written; the error is raised again with the property's display name.
void WriteInUndoStep(TVelPropertyEditor& editor, const std::function<void()>& write);
[[noreturn]] void RaisePropertyError(const TVelPropertyEditor& editor, const std::exception& error);

// Texts typed in one line: CR LF shows as backslash-n, and backslash-n is stored as CR LF.
std::string MultiLineToInspector(std::string_view text);
std::string InspectorToMultiLine(std::string_view text);
}  // namespace velmora
