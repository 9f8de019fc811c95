#include "desktop/mimic/views/view_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/registry/palette_items.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/views/event_grid_toolbars.h"
#include "desktop/mimic/views/hist_event_grid.h"
#include "desktop/mimic/views/hist_trend.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

const PaletteRow kPaletteRows[] = {
    {&TMsTrend::StaticClass, "Тренд оперативный"_cp, 60, TCreationKind::DragRect, 27},
    {&TMsHistTrend::StaticClass, "Тренд архивный"_cp, 65, TCreationKind::DragRect, 28},
    {&TMsEventGrid::StaticClass, "События оперативные"_cp, 120},
    {&TMsHistEventGrid::StaticClass, "События архивные"_cp, 121},
};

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
    AddPaletteItems(palette.GetPageByName("Тренды и события"_cp, 1), kPaletteRows);
}

}  // namespace velmora
