#include "desktop/mimic/tanks/tank_classes.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/registry/palette_items.h"
#include "desktop/mimic/registry/scheme_classes.h"
#include "desktop/mimic/tanks/std_tanks.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct Row {
    const ClassInfo& (*tankClass)();
    std::string_view prefix;
    int number = 0;  // 0: no palette item
};

template <class T>
constexpr auto Of = &T::StaticClass;

// The valve and the valve body share one prefix; each keeps its own caption.
const Row kRows[] = {
    {Of<TMsStdTankCylinder>, "StdTankCylinder"},
    {Of<TMsStdTankCone>, "StdTankCone"},
    {Of<TMsStdTankTrancatedCone>, "StdTankTrancatedCone"},
    {Of<TMsStdTankBall>, "StdTankBall"},
    {Of<TMsStdTankBallHalf>, "StdTankHalfBall"},
    {Of<TMsStdTankBallSegment>, "StdTankBallSegment"},
    {Of<TMsStdTankCistern>, "StdTankCistern", 77},
    {Of<TMsStdTankTank>, "StdTankTank", 78},
    {Of<TMsStdTankFunnel>, "StdTankFunnel", 79},
    {Of<TMsStdTankReducer>, "StdTankReducer", 80},
    {Of<TMsStdTankCrane>, "StdTankCraneCorps"},
    {Of<TMsStdTankFlangedCrane>, "StdTankFlangedCrane"},
    {Of<TMsStdTankCraneCorps>, "StdTankCraneCorps"},
    {Of<TMsStdTankCraneValve>, "StdTankCraneValve"},
    {Of<TMsStdTankDoubleFlagedTube>, "StdTankDoubleFlagedTube", 85},
    {Of<TMsStdTankSingleFlagedTube>, "StdTankSingleFlagedTube", 86},
};

}  // namespace

void RegisterTankClasses() {
    static const bool registered = [] {
        RegisterSchemeClasses();
        RegisterElementClass(TMsChangebleTank::StaticClass(), "ChangebleTank", "Тело вращения"_cp);
        for (const Row& row : kRows) {
            const ClassInfo& info = row.tankClass();
            RegisterElementClass(info, row.prefix, StdTankCaption(info));
        }
        return true;
    }();
    static_cast<void>(registered);
}

void AddTankPaletteItems(TElements& palette) {
    TElementPage& page = palette.GetPageByName("Трехмерные объекты"_cp, 1);
    for (const Row& row : kRows) {
        if (row.number == 0) continue;
        page.AddItem(
            MakeElementItem({row.tankClass, StdTankCaption(row.tankClass()), row.number, TCreationKind::ClickRect}));
    }
}

}  // namespace velmora
