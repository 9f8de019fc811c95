// The tool bars of the scheme's event grids: the live grid's (view modes, acknowledgement, filter) and the archive
// grid's (range, paging through the archive, reload, filter). Each is made by its grid and acts on it as its parent;
// a stored set chooses which groups show.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "desktop/events/views/event_grid_toolbar.h"
#include "platform/base/enum_set.h"
#include "platform/components/type_info.h"
#include "platform/controls/popup_menu.h"

namespace velmora {

class TMsEventGrid;
class THistEventServer;

VELMORA_ENUM(TMsEventGridButton, tbLock, tbViewMode, tbAckEvent, tbFilter);
using TMsEventGridButtons = EnumSet<TMsEventGridButton>;
inline constexpr TMsEventGridButtons kAllEventGridButtons{TMsEventGridButton::tbLock, TMsEventGridButton::tbViewMode,
                                                          TMsEventGridButton::tbAckEvent, TMsEventGridButton::tbFilter};

VELMORA_ENUM(TMsHistEventGridButton, tbDate, tbNavigate, tbRefresh, tbFilter);
using TMsHistEventGridButtons = EnumSet<TMsHistEventGridButton>;
inline constexpr TMsHistEventGridButtons kAllHistEventGridButtons{
    TMsHistEventGridButton::tbDate, TMsHistEventGridButton::tbNavigate, TMsHistEventGridButton::tbRefresh,
    TMsHistEventGridButton::tbFilter};

// The filter's drop-down of both bars: switching the grid's filter on and off, and editing it.
TMenuItems EventFilterMenu(TEventGrid* grid);

// What both bars share: items by group, shown by a set of groups.
template <class Button>
class TMsEventToolbarBase : public TEventGridToolbar {
public:
    EnumSet<Button> Buttons() const { return buttons_; }
    void SetButtons(EnumSet<Button> buttons) {
        if (buttons == buttons_) return;
        buttons_ = buttons;
        ApplyButtons();
    }

protected:
    explicit TMsEventToolbarBase(EnumSet<Button> all) : buttons_{all} {}

    int AddGroupItem(TToolItem item, Button group) {
        const int index = Add(std::move(item));
        items_.push_back({index, group});
        return index;
    }
    void ApplyButtons() {
        for (const auto& [index, group] : items_) {
            TToolState state = State(index);
            state.visible = buttons_.Has(group);
            SetState(index, state);
        }
    }

private:
    std::vector<std::pair<int, Button>> items_;
    EnumSet<Button> buttons_;
};

class TMsEventGridToolbar : public TMsEventToolbarBase<TMsEventGridButton> {
    VELMORA_CLASS(TMsEventGridToolbar, TEventGridToolbar)

    TMsEventGridToolbar();

    // The parent, when that is a live event grid.
    TMsEventGrid* LiveGrid() const;
    // The drop-down of acknowledgements as it stands.
    TMenuItems AckMenu();

protected:
    void InitToolbar() override;
};

class TMsHistEventGridToolbar : public TMsEventToolbarBase<TMsHistEventGridButton> {
    VELMORA_CLASS(TMsHistEventGridToolbar, TEventGridToolbar)

    TMsHistEventGridToolbar();

    // The parent grid's source, when that reads an archive.
    THistEventServer* ArchiveServer() const;

protected:
    void InitToolbar() override;

private:
    void AddArchiveItem(int picture, std::string_view hint, TMsHistEventGridButton group,
                        const std::function<bool(const THistEventServer&)>& enabled,
                        const std::function<void(THistEventServer&)>& click);
};

}  // namespace velmora
