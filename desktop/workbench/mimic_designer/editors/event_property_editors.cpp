// The editors of the event tables and archive views, with the classes the registrations need of them. They live apart
// because the event fields' constants and the actions' point field constants share names.
#include "desktop/common/client/archive/date_range.h"
#include "desktop/events/dialogs/date_range_dialog.h"
#include "desktop/events/list/event_fields.h"
#include "desktop/events/list/event_filter.h"
#include "desktop/events/views/event_grid.h"
#include "desktop/events/views/event_grid_toolbar.h"
#include "desktop/mimic/views/event_grid_elements.h"
#include "desktop/mimic/views/event_grid_toolbars.h"
#include "desktop/mimic/views/hist_event_grid.h"
#include "desktop/mimic/views/hist_trend.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/mimic_designer/editors/event_grid_classes.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/strings.h"

namespace velmora {

std::string EventColumnCaption(int field) {
    return EventFieldCaption(field);
}

const ClassInfo& MsEventColumnClass() {
    return TMsEventColumn::StaticClass();
}
const ClassInfo& MsEventColumnsClass() {
    return TMsEventColumns::StaticClass();
}
const ClassInfo& EventFilterClass() {
    return TEventFilter::StaticClass();
}
const ClassInfo& MsCustomEventGridClass() {
    return TMsCustomEventGrid::StaticClass();
}
const ClassInfo& MsEventGridClass() {
    return TMsEventGrid::StaticClass();
}
const ClassInfo& EventGridToolbarClass() {
    return TEventGridToolbar::StaticClass();
}
const ClassInfo& MsEventGridToolbarClass() {
    return TMsEventGridToolbar::StaticClass();
}
const ClassInfo& MsHistEventGridClass() {
    return TMsHistEventGrid::StaticClass();
}
const ClassInfo& MsHistEventGridToolbarClass() {
    return TMsHistEventGridToolbar::StaticClass();
}

namespace {

// The archive range of a trend or an event table; its dialog writes the range in place, without an undo step.
template <class Element>
class TDateRangeProperty : public TVelClassProperty {
public:
    static constexpr std::string_view kClassName =
        std::is_same_v<Element, TMsHistTrend> ? "THistTrendDateRangeProperty" : "THistEventGridDateRangeProperty";
    using TVelClassProperty::TVelClassProperty;
    TPropertyAttributes GetAttributes() override { return attrDialog | attrMultiSelect | attrReadOnly; }
    std::string GetValue() override {
        const TDateRange* const range = GetDateRange();
        return range != nullptr ? range->GetText() : std::string{};
    }
    void Edit() override {
        TDateRange* const range = GetDateRange();
        if (range == nullptr) return;
        if (Inspector() != nullptr) Inspector()->SetRebuildLock(true);
        bool done = false;
        try {
            done = ExecuteDateRange(*range);
        } catch (...) {
            if (Inspector() != nullptr) Inspector()->SetRebuildLock(false);
            throw;
        }
        if (Inspector() != nullptr) Inspector()->SetRebuildLock(false);
        if (done) Modified();
    }

private:
    TDateRange* GetDateRange() const {
        auto* const element = dynamic_cast<Element*>(GetComponent(0));
        return element != nullptr ? &element->DateRange() : nullptr;
    }
};

class TEventFilterProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TEventFilterProperty, TVelClassProperty)
    TPropertyAttributes GetAttributes() override { return attrSubProperties | attrDialog | attrReadOnly; }
    void Edit() override {
        auto* const grid = dynamic_cast<TEventGrid*>(GetComponent(0));
        if (grid == nullptr) return;
        IVelDesigner* const designer = Designer();
        const std::unique_ptr<TVelDesignerUndoData> undo =
            designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
        if (!grid->EditFilter()) return;
        if (undo) designer->StoreUndoData(*undo);
        Modified();
    }
};

// The items of a filter text: blanks part them, double quotes keep an item with blanks whole.
std::vector<std::string> FilterItems(std::string_view text) {
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (!item.empty()) items.push_back(std::move(item));
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(std::move(item));
    return items;
}

// A point or a node chosen in the project, added to the filter's list once.
template <bool Nodes>
class TEventFilterListProperty : public TVelStringProperty {
public:
    static constexpr std::string_view kClassName = Nodes ? "TEventFilterNodesProperty" : "TEventFilterPointsProperty";
    using TVelStringProperty::TVelStringProperty;
    TPropertyAttributes GetAttributes() override { return TVelStringProperty::GetAttributes() | attrDialog; }
    void Edit() override {
        TDesignScheme* const scheme = EditorDesignScheme(*this);
        ISchemeTreeItem* const item = scheme != nullptr ? scheme->TreeItem() : nullptr;
        if (item == nullptr) return;
        std::int32_t id = 0;
        const bool chosen = Nodes ? BrowseNode(item->ServerName(), item->ProjectGuid(), item->ProjectName(), id)
                                  : BrowsePoint(item->ServerName(), item->ProjectGuid(), item->ProjectName(), id);
        if (!chosen) return;
        // The chosen object's name, or its number when the project does not name it.
        std::string name = std::to_string(id);
        std::string found;
        ISchemeServerModule* const module = item->ServerModule();
        if (module != nullptr && (Nodes ? module->GetNodeName(id, found) : module->GetPointName(id, found)) &&
            !found.empty()) {
            name = found;
        }
        const std::string text = GetStrValue();
        const std::vector<std::string> items = FilterItems(text);
        if (std::ranges::find(items, name) != items.end()) return;
        const std::string added = Nodes && name.find(' ') != std::string::npos ? "\"" + name + "\"" : name;
        WriteInUndoStep(*this, [&] { SetStrValue(text + " " + added); });
    }
};

}  // namespace

void AddEventPropertyEditors(const std::function<void(const TPropertyEditorClass&, TTypeKindMask)>& add) {
    add(EditorClassOf<TDateRangeProperty<TMsHistTrend>>(), KindBit(TypeKind::Object));
    add(EditorClassOf<TDateRangeProperty<TMsHistEventGrid>>(), KindBit(TypeKind::Object));
    add(EditorClassOf<TEventFilterProperty>(), KindBit(TypeKind::Object));
    add(EditorClassOf<TEventFilterListProperty<false>>(), KindBit(TypeKind::String));
    add(EditorClassOf<TEventFilterListProperty<true>>(), KindBit(TypeKind::String));
}

}  // namespace velmora
