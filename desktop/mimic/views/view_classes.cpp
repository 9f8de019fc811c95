#include "desktop/mimic/views/view_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/views/event_grid_toolbars.h"
#include "desktop/mimic/views/hist_event_grid.h"
#include "desktop/mimic/views/hist_trend.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kLiveTrendImage = 27;
constexpr int kArchiveTrendImage = 28;

}  // namespace

void RegisterViewClasses() {
    static const bool registered = [] {
        RegisterSchemeClasses();
        RegisterElementClass(TMsTrend::StaticClass(), "Trend", "Тренд оперативный"_cp);
        RegisterElementClass(TMsHistTrend::StaticClass(), "HistTrend", "Тренд архивный"_cp);
        RegisterElementClass(TMsEventGrid::StaticClass(), "EventGrid", "События оперативные"_cp);
        RegisterElementClass(TMsHistEventGrid::StaticClass(), "HistEventGrid", "События архивные"_cp);
        RegisterClasses<TMsTrendViewChannel, TMsHistTrendToolbar, TMsHistTrendServer, TMsEventColumn, TMsEventColumns,
                        TMsEventGridToolbar, TMsHistEventGridToolbar, TMsHistEventServer>();
        return true;
    }();
    static_cast<void>(registered);
}

void AddViewPaletteItems(TElements& palette) {
    TElementPage& page = palette.GetPageByName("Тренды и события"_cp, 1);
    auto live = std::make_unique<TMsLineTrendElementItem>();
    live->imageIndex = live->selectedIndex = kLiveTrendImage;
    page.AddItem(std::move(live));
    auto archive = std::make_unique<TMsHistTrendElementItem>();
    archive->imageIndex = archive->selectedIndex = kArchiveTrendImage;
    page.AddItem(std::move(archive));
    page.AddItem(std::make_unique<TMsEventGridElementItem>());
    page.AddItem(std::make_unique<TMsHistEventGridElementItem>());
}

}  // namespace velmora
