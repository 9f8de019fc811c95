#include "desktop/mimic/views/event_grid_toolbars.h"

#include "desktop/events/archive/archive_event_server.h"
#include "desktop/mimic/views/archive_place.h"
#include "desktop/mimic/views/event_grid_elements.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

TToolState Button(int picture, std::string_view hint) {
    return {.hint = std::string{hint}, .imageIndex = picture};
}

// The entry's acknowledgement is still to do: it has a code, nobody gave it, and no newer record of it came.
bool CanAcknowledge(const EventListEntry* entry) {
    return entry != nullptr && AwaitsAcknowledgement(*entry) && (entry->Record.state.Bits() & kEventSuperseded) == 0;
}

}  // namespace

TMenuItems EventFilterMenu(TEventGrid* grid) {
    const bool enabled = grid != nullptr && grid->Filter().Enabled();
    const Ref<TEventGrid> target{grid};
    return {
        {.caption = "Включить фильтр событий"_cp,
         .onClick =
             [target] {
                 if (!target) return;
                 target->Filter().SetEnabled(!target->Filter().Enabled());
                 target->Index().Rebuild();
             },
         .kind = TMenuItem::Kind::Check,
         .checked = enabled,
         .enabled = grid != nullptr,
         .hint = "Фильтровать список событий"_cp},
        TMenuItem::Separator(),
        {.caption = "Изменить фильтр..."_cp,
         .onClick =
             [target] {
                 if (target) target->EditFilter();
             },
         .enabled = grid != nullptr,
         .hint = "Изменить фильтр"_cp},
    };
}

// --- live ---

VELMORA_DESCRIBE(TMsEventGridToolbar) {
    c.Property("Buttons", &TMsEventGridToolbar::Buttons, &TMsEventGridToolbar::SetButtons)
        .Default(kAllEventGridButtons);
}

TMsEventGridToolbar::TMsEventGridToolbar() : TMsEventToolbarBase{kAllEventGridButtons} {}

TMsEventGrid* TMsEventGridToolbar::LiveGrid() const {
    return dynamic_cast<TMsEventGrid*>(Parent());
}

TMenuItems TMsEventGridToolbar::AckMenu() {
    TMsEventGrid* const grid = LiveGrid();
    const Ref<TMsEventGrid> target{grid};
    const auto run = [target](bool (TMsEventGrid::*acknowledge)()) {
        return [target, acknowledge] {
            if (target) (target.Get()->*acknowledge)();
        };
    };
    return {
        {.caption = "Квитировать тревогу"_cp,
         .onClick = run(&TMsEventGrid::AcknowledgeFocused),
         .enabled = grid != nullptr && CanAcknowledge(grid->FocusedEntry())},
        TMenuItem::Separator(),
        {.caption = "Квитировать все тревоги"_cp,
         .onClick = run(&TMsEventGrid::AcknowledgeAll),
         .enabled = grid != nullptr},
        {.caption = "Квитировать видимые тревоги"_cp,
         .onClick = run(&TMsEventGrid::AcknowledgeVisible),
         .enabled = grid != nullptr},
    };
}

void TMsEventGridToolbar::InitToolbar() {
    Inherited::InitToolbar();
    using enum TMsEventGridButton;
    TToolState lock = Button(kEventLockPicture, "Заблокировать обновление таблицы"_cp);
    lock.enabled = false;
    AddGroupItem({.state = lock, .onUpdate = [](TToolState& state) { state.enabled = false; }}, tbLock);
    AddSeparator();
    const auto mode = [this](int picture, std::string_view hint, TMsEventViewMode value) {
        return TToolItem{.state = Button(picture, hint),
                         .onUpdate =
                             [this, value](TToolState& state) {
                                 state.checked = LiveGrid() != nullptr && LiveGrid()->ViewMode() == value;
                             },
                         .onClick =
                             [this, value] {
                                 if (LiveGrid() != nullptr) LiveGrid()->SetViewMode(value);
                             }};
    };
    AddGroupItem(mode(kEventAllPicture, "Все события"_cp, TMsEventViewMode::vmAllEvents), tbViewMode);
    AddGroupItem(mode(kEventAlarmsPicture, "Активные тревоги"_cp, TMsEventViewMode::vmActiveAlarms), tbViewMode);
    AddGroupItem(mode(kEventUnackedPicture, "Активные неквитированные тревоги"_cp, TMsEventViewMode::vmUnackedAlarms),
                 tbViewMode);
    AddSeparator();
    AddGroupItem(
        {.state = Button(kEventAckPicture, "Квитирование тревог"_cp), .dropDown = [this] { return AckMenu(); }},
        tbAckEvent);
    AddSeparator();
    AddGroupItem({.state = Button(kEventFilterPicture, "Фильтр тревог"_cp),
                  .dropDown = [this] { return EventFilterMenu(Grid()); }},
                 tbFilter);
    ApplyButtons();
}

// --- archive ---

VELMORA_DESCRIBE(TMsHistEventGridToolbar) {
    c.Property("Buttons", &TMsHistEventGridToolbar::Buttons, &TMsHistEventGridToolbar::SetButtons)
        .Default(kAllHistEventGridButtons);
}

TMsHistEventGridToolbar::TMsHistEventGridToolbar() : TMsEventToolbarBase{kAllHistEventGridButtons} {}

THistEventServer* TMsHistEventGridToolbar::ArchiveServer() const {
    TEventGrid* const grid = Grid();
    return grid == nullptr ? nullptr : dynamic_cast<THistEventServer*>(grid->EventServer());
}

void TMsHistEventGridToolbar::AddArchiveItem(int picture, std::string_view hint, TMsHistEventGridButton group,
                                             const std::function<bool(const THistEventServer&)>& enabled,
                                             const std::function<void(THistEventServer&)>& click) {
    TToolState state = Button(picture, hint);
    state.enabled = false;
    AddGroupItem({.state = state,
                  .onUpdate =
                      [this, enabled](TToolState& item) {
                          const THistEventServer* const server = ArchiveServer();
                          item.enabled = server != nullptr && server->IsConfigured() && enabled(*server);
                      },
                  .onClick =
                      [this, click] {
                          if (THistEventServer* const server = ArchiveServer()) click(*server);
                      }},
                 group);
}

void TMsHistEventGridToolbar::InitToolbar() {
    Inherited::InitToolbar();
    using enum TMsHistEventGridButton;
    const auto always = [](const THistEventServer&) { return true; };
    AddArchiveItem(kEventDatePicture, "Выбрать дату"_cp, tbDate, always,
                   [](THistEventServer& server) { server.SelectRange(InstalledDateRangeChooser()); });
    AddSeparator();
    AddArchiveItem(
        kEventStartPicture, "В начало архива"_cp, tbNavigate,
        [](const THistEventServer& server) { return server.ArchiveInfo().startTime > 0; },
        [](THistEventServer& server) { server.GotoArchiveStart(); });
    AddArchiveItem(kEventBackPicture, "Назад"_cp, tbNavigate, always,
                   [](THistEventServer& server) { server.PriorPeriod(); });
    AddArchiveItem(kEventForwardPicture, "Вперед"_cp, tbNavigate, always,
                   [](THistEventServer& server) { server.NextPeriod(); });
    AddArchiveItem(
        kEventEndPicture, "В конец архива"_cp, tbNavigate,
        [](const THistEventServer& server) { return server.ArchiveInfo().endTime > 0; },
        [](THistEventServer& server) { server.GotoArchiveEnd(); });
    AddSeparator();
    AddArchiveItem(kEventRefreshPicture, "Обновить"_cp, tbRefresh, always,
                   [](THistEventServer& server) { server.Refresh(); });
    AddSeparator();
    TToolState filter = Button(kEventFilterPicture, "Фильтр тревог"_cp);
    filter.enabled = false;
    AddGroupItem({.state = filter,
                  .onUpdate =
                      [this](TToolState& state) {
                          const THistEventServer* const server = ArchiveServer();
                          state.enabled = server != nullptr && server->IsConfigured();
                      },
                  .dropDown = [this] { return EventFilterMenu(Grid()); }},
                 tbFilter);
    ApplyButtons();
}

}  // namespace velmora
