// The component editor of every scheme element: one verb per parameter kind the element offers, in a fixed order,
// the verb of its default kind run by a double click. A verb opens the parameter's dialog on the first selected
// element and writes the result into all of them as one undo step.
#pragma once

#include <span>
#include <string_view>

#include "desktop/designer/editor/component_editor.h"

namespace velmora {

struct TElementVerbRow;
class TElementContextMenuEditor;

// Where a verb of another editor comes in the menu: with the naming and navigation verbs before the first separator,
// as the breakpoint between that separator and one of its own, or after the condition verbs.
enum class TElementVerbPlace { Named, Breakpoint, Last };

// A verb that another editor adds for a kind of its own elements, listed at its place when the element offers the
// kind; the verbs of one place keep the order in which they are registered. `prepare` may hide, disable, check or
// reword the item; an error that `run` raises is shown with the subject.
struct TElementVerbExtension {
    TElementParamKinds kind = 0;
    std::string_view caption;
    std::string_view hint;
    std::string_view subject;
    void (*prepare)(TElementContextMenuEditor& editor, TMenuItem& item) = nullptr;
    void (*run)(TElementContextMenuEditor& editor) = nullptr;
    TElementVerbPlace place = TElementVerbPlace::Named;
};
// A double click that the extension takes before the default verb; true when it did.
using TElementEditHandler = bool (*)(TElementContextMenuEditor& editor);
// Selects the line tool of the element's own palette before a line is continued; true when it did, else the scheme
// palette's line or pipe tool is chosen.
using TElementLineToolSelector = bool (*)(TElementContextMenuEditor& editor);

class TElementContextMenuEditor : public TVelComponentEditor {
public:
    TElementContextMenuEditor(TComponent* component, IVelDesigner* designer);
    void Edit() override;
    void PrepareItem(int index, TMenuItem& item) override;

protected:
    void InitVerbs() override;

private:
    void Execute(const TElementVerbRow& row);
    void RunOnFirst(const TElementVerbRow& row);
    void RunTabVerb(const TElementVerbRow& row);
    void RunConditions(const TElementVerbRow& row);
    template <class Value>
    bool ApplyToAll(std::string_view subject, const Value& value, std::int64_t kind);
};

// For the element classes, in the order the designer looks them up.
void RegisterElementContextMenuEditor();
// The editor for further classes, with verbs and a double-click handler of their own.
void RegisterElementContextMenuClasses(std::span<const ClassInfo* const> classes,
                                       std::span<const TElementVerbExtension> verbs, TElementEditHandler edit,
                                       TElementLineToolSelector lineTool = nullptr);

}  // namespace velmora
