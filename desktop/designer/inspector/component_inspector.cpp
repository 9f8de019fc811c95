#include "desktop/designer/inspector/component_inspector.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/collation.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {

TComponentObjectInspector::TComponentObjectInspector(QWidget* parent) : TVelObjectInspector{parent} {
    OnExpand = [this](QTreeWidgetItem& row) { Remember(row, true); };
    OnCollapse = [this](QTreeWidgetItem& row) { Remember(row, false); };
}

std::string TComponentObjectInspector::OtherCategory() {
    return "Прочие"_cp;
}

void TComponentObjectInspector::SetViewMode(int mode) {
    if (!viewModeEnabled || mode == viewMode_) return;
    viewMode_ = mode;
    Rebuild();
}

void TComponentObjectInspector::Rebuild() {
    if (RebuildLocked()) return;
    if (!gathering_) {
        gathering_ = true;
        try {
            GetInspectedComponents();
        } catch (...) {
            gathering_ = false;
            throw;
        }
        gathering_ = false;
    }
    TVelObjectInspector::Rebuild();
}

void TComponentObjectInspector::GetInspectedComponents() {
    IVelDesigner* const designer = Designer();
    if (designer == nullptr) return;
    TComponentSelection selection;
    designer->GetSelectionTo(selection);
    AssignComponents(selection);
    if (selection.size() != Components().size() ||
        !std::ranges::all_of(selection, [&](TComponent* c) { return std::ranges::count(Components(), c) > 0; }))
        UpdateComponents(selection);
}

void TComponentObjectInspector::Remember(QTreeWidgetItem& row, bool expanded) {
    if (filling_) return;
    if (KindOf(&row) == RowKind::Category) {
        categoryStates_[FromQt(row.text(0))] = expanded;
    } else if (TVelPropertyEditor* const editor = EditorOf(&row)) {
        propertyStates_[editor->GetName()] = expanded;
    }
}

void TComponentObjectInspector::Restore(QTreeWidgetItem& row) {
    if (KindOf(&row) == RowKind::Category) {
        const auto found = categoryStates_.find(FromQt(row.text(0)));
        row.setExpanded(found == categoryStates_.end() || found->second);
    } else if (TVelPropertyEditor* const editor = EditorOf(&row); editor != nullptr && row.childCount() > 0) {
        const auto found = propertyStates_.find(editor->GetName());
        row.setExpanded(found != propertyStates_.end() && found->second);
    }
    for (int i = 0; i < row.childCount(); ++i) Restore(*row.child(i));
}

void TComponentObjectInspector::FillProperties() {
    filling_ = true;
    try {
        if (viewMode_ == kViewAlphabetical) {
            TVelObjectInspector::FillProperties();
        } else {
            std::vector<TPersistent*> objects{Components().begin(), Components().end()};
            std::map<std::string, std::vector<std::unique_ptr<TVelPropertyEditor>>, CaselessLess> groups;
            GetComponentProperties(
                objects, Designer(),
                [&](std::unique_ptr<TVelPropertyEditor> editor) {
                    std::string category = editor->GetCategory();
                    if (category.empty()) category = OtherCategory();
                    groups[category].push_back(std::move(editor));
                },
                this);
            for (auto& [category, editors] : groups) {
                QTreeWidgetItem* const heading = AddCategoryRow(category);
                for (std::unique_ptr<TVelPropertyEditor>& editor : editors) {
                    const bool nested = (editor->GetAttributes() & attrSubProperties) != 0;
                    QTreeWidgetItem* const row = AddPropertyNode(std::move(editor), heading);
                    if (nested) AddSubProperties(*row);
                }
            }
        }
        for (int i = 0; i < topLevelItemCount(); ++i) Restore(*topLevelItem(i));
    } catch (...) {
        filling_ = false;
        throw;
    }
    filling_ = false;
}

}  // namespace velmora
