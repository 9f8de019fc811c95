// The component editor of every scheme element: one verb per parameter kind the element offers, in a fixed order,
// the verb of its default kind run by a double click. A verb opens the parameter's dialog on the first selected
// element and writes the result into all of them as one undo step.
#pragma once

#include <string_view>

#include "desktop/designer/editor/component_editor.h"

namespace velmora {

struct TElementVerbRow;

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

}  // namespace velmora
