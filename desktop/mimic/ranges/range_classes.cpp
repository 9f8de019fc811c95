#include "desktop/mimic/ranges/range_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/ranges/up_down.h"
#include "desktop/mimic/registry/palette_items.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

const PaletteRow kPaletteRows[] = {
    {&TMsUpDown::StaticClass, "Больше-меньше"_cp, 9, TCreationKind::DragRect, 10},
    {&TMsTrackBar::StaticClass, "Ползунок"_cp, 8, TCreationKind::DragRect, 11},
};

}  // namespace

void RegisterRangeClasses() {
    static const bool registered = [] {
        RegisterSchemeClasses();
        RegisterElementClass(TMsUpDown::StaticClass(), "UpDown", "Больше-меньше"_cp);
        RegisterElementClass(TMsTrackBar::StaticClass(), "TrackBar", "Ползунок"_cp);
        return true;
    }();
    static_cast<void>(registered);
}

void AddRangePaletteItems(TElements& palette) {
    AddPaletteItems(palette.GetPageByName("Элементы управления"_cp, 1), kPaletteRows);
}

}  // namespace velmora
