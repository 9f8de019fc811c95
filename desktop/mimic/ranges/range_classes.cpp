#include "desktop/mimic/ranges/range_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/ranges/up_down.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "platform/os/cp1251.h"

namespace velmora {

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
    TElementPage& page = palette.GetPageByName("Элементы управления"_cp, 1);
    page.AddItem(TElementItem::CreateWithImage<TMsUpDownElementItem>(10));
    page.AddItem(TElementItem::CreateWithImage<TMsTrackBarElementItem>(11));
}

}  // namespace velmora
