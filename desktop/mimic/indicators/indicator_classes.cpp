#include "desktop/mimic/indicators/indicator_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/indicators/arrow_indicator.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "desktop/mimic/indicators/value_view.h"
#include "desktop/mimic/registry/palette_items.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "platform/components/class_info.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct Row {
    const ClassInfo& (*elementClass)();
    std::string_view prefix;
    std::string_view caption;
};

template <class T>
constexpr auto Of = &T::StaticClass;

const Row kRows[] = {
    {Of<TMsLineIndicator>, "LineIndicator", "Индикатор полосковый"_cp},
    {Of<TMsHorzLineIndicator>, "LineIndicator", "Индикатор горизонтальный"_cp},
    {Of<TMsVertLineIndicator>, "LineIndicator", "Индикатор вертикальный"_cp},
    {Of<TMsArrowRectIndicator>, "ArrowRectIndicator", "Индикатор прямоугольный"_cp},
    {Of<TMsArrowCornerIndicator>, "ArrowCornerIndicator", "Индикатор угловой"_cp},
    {Of<TMsArrowCircleIndicator>, "ArrowCircleIndicator", "Индикатор круглый"_cp},
    {Of<TMsViewValue>, "ViewValue", "Просмотр значения"_cp},
};

// In the palette's order.
const PaletteRow kIndicatorItems[] = {
    {Of<TMsHorzLineIndicator>, "Индикатор горизонтальный"_cp, 20},
    {Of<TMsVertLineIndicator>, "Индикатор вертикальный"_cp, 21},
    {Of<TMsArrowRectIndicator>, "Индикатор прямоугольный"_cp, 22, TCreationKind::DragRect, 35},
    {Of<TMsArrowCornerIndicator>, "Индикатор угловой"_cp, 23, TCreationKind::DragRect, 36},
    {Of<TMsArrowCircleIndicator>, "Индикатор круглый"_cp, 24, TCreationKind::DragRect, 34},
};

const PaletteRow kDynamicItems[] = {
    {Of<TMsViewValue>, "Просмотр значения"_cp, 50},
};

}  // namespace

void RegisterIndicatorClasses() {
    static const bool registered = [] {
        RegisterSchemeClasses();
        for (const Row& row : kRows) RegisterElementClass(row.elementClass(), row.prefix, row.caption);
        RegisterClasses<TIndicatorZone, TIndicatorZones, TMsGetIndicatorPositionExecItem,
                        TMsGetViewValueValueExecItem>();
        return true;
    }();
    static_cast<void>(registered);
}

void AddIndicatorPaletteItems(TElements& palette) {
    AddPaletteItems(palette.GetPageByName("Индикаторы"_cp, 1), kIndicatorItems);
    AddPaletteItems(palette.GetPageByName("Динамические элементы"_cp, 1), kDynamicItems);
}

}  // namespace velmora
