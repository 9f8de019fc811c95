#include "desktop/mimic/indicators/indicator_classes.h"

#include <memory>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/indicators/arrow_indicator.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "desktop/mimic/indicators/value_view.h"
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
    TElementPage& indicators = palette.GetPageByName("Индикаторы"_cp, 1);
    indicators.AddItem(std::make_unique<TMsHorzLineIndicatorElementItem>());
    indicators.AddItem(std::make_unique<TMsVertLineIndicatorElementItem>());
    indicators.AddItem(TElementItem::CreateWithImage<TMsArrowRectIndicatorElementItem>(35));
    indicators.AddItem(TElementItem::CreateWithImage<TMsArrowCornerIndicatorElementItem>(36));
    indicators.AddItem(TElementItem::CreateWithImage<TMsArrowCircleIndicatorElementItem>(34));
    palette.GetPageByName("Динамические элементы"_cp, 1).AddItem(std::make_unique<TMsViewValueElementItem>());
}

}  // namespace velmora
