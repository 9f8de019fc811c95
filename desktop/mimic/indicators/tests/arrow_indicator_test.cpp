#include "desktop/mimic/indicators/arrow_indicator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "desktop/designer/base/element_palette.h"
#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "desktop/mimic/indicators/value_view.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using TickKind = TMsCustomIndicatorElement::TickKind;
using enum TStdCustomArrowRectAxisKind;
using enum TIndicatorTickPlace;

namespace {

class Dials : public testing::Test {
protected:
    Dials() {
        RegisterIndicatorClasses();
        host.AddPoint({.id = 5, .type = TBasicType::Lreal, .value = 25});
        host.Scheme().SetUnitName("Main");
        for (TMsCustomIndicatorElement* const dial :
             std::initializer_list<TMsCustomIndicatorElement*>{&rect, &corner, &round}) {
            dial->SetParent(&host.Scheme());
            dial->PositionConditions().SetSrcPointId(5);
        }
        rect.SetName("Amps");
        corner.SetName("Volts");
        round.SetName("Speed");
    }

    MimicHost host;
    TMsArrowRectIndicator& rect = *New<TMsArrowRectIndicator>(&host.Scheme());
    TMsArrowCornerIndicator& corner = *New<TMsArrowCornerIndicator>(&host.Scheme());
    TMsArrowCircleIndicator& round = *New<TMsArrowCircleIndicator>(&host.Scheme());
};

}  // namespace

TEST_F(Dials, DefaultsPlaceTheArcsAsTheirKindsSay) {
    EXPECT_EQ(rect.OrigSize().OrigRect().Size(), (TSize{251, 201}));
    EXPECT_EQ(rect.StartAngle(), 210);
    EXPECT_EQ(rect.SweepAngle(), 120);
    // The pivot lies on the bottom of the fitted rectangle and the arc touches the inner rectangle's top.
    const TRect inner = TCustomIndicatorPaintData::GetInnerRect(rect);
    EXPECT_EQ(rect.Centre().y - rect.OuterRadius(), inner.top);
    EXPECT_EQ(corner.OrigSize().OrigRect().Size(), (TSize{251, 251}));
    EXPECT_EQ(corner.StartAngle(), 180);
    EXPECT_EQ(corner.SweepAngle(), 90);
    const TRect cornerInner = TCustomIndicatorPaintData::GetInnerRect(corner);
    // The pivot of the second quadrant is the bottom right corner, left room for the end labels.
    EXPECT_GT(corner.Centre().x, cornerInner.left + cornerInner.Width() * 3 / 4);
    EXPECT_LE(corner.Centre().x, cornerInner.right);
    EXPECT_GT(corner.Centre().y, cornerInner.top + cornerInner.Height() * 3 / 4);
    EXPECT_FALSE(round.ShowAxis());
    EXPECT_EQ(round.StartAngle(), 150);
    EXPECT_EQ(round.SweepAngle(), 240);
    // The round body stays square.
    round.SetOrigRect({0, 0, 300, 200});
    EXPECT_EQ(round.OrigSize().OrigRect().Size(), (TSize{300, 300}));
    round.SetOrigRect({0, 0, 300, 150});
    EXPECT_EQ(round.OrigSize().OrigRect().Size(), (TSize{150, 150}));
    rect.SetSquare(true);
    EXPECT_EQ(rect.OrigSize().OrigRect().Size(), (TSize{251, 251}));
}

TEST_F(Dials, CoincidingTicksAreDroppedAndAFullCircleHidesItsMaxLabel) {
    rect.SetTickStep(TickKind::SubMinor, 5);
    rect.SetTickStep(TickKind::Minor, 10);
    rect.SetTickStep(TickKind::Major, 20);
    const auto& data = rect.DialData();
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(data.tickLists[side * 3 + 0].ticks.size(), 10U);
        EXPECT_EQ(data.tickLists[side * 3 + 1].ticks.size(), 5U);
        EXPECT_EQ(data.tickLists[side * 3 + 2].ticks.size(), 6U);
    }
    rect.SetAxisKind(rakCenter_ZeroUp);
    EXPECT_EQ(rect.DialData().labels.items.front().text, "0");
    EXPECT_TRUE(rect.DialData().labels.items.back().text.empty());
    EXPECT_FALSE(rect.CanRotate(TRotateType::rClockWise));
}

TEST_F(Dials, ThePointerFollowsTheValueAndEmptyZonesDrawNothing) {
    host.Prepare();
    host.Scheme().Refresh();
    EXPECT_DOUBLE_EQ(rect.Position(), 25);
    EXPECT_DOUBLE_EQ(rect.AngleOf(25), 240);
    rect.SetPointerKind(TPointerKind::pkSector);
    EXPECT_FLOAT_EQ(rect.DialData().pointer.sweep, 30);
    rect.SetPosition(0);
    EXPECT_FLOAT_EQ(rect.DialData().pointer.sweep, 0);
    rect.SetPointerKind(TPointerKind::pkTriangle);
    rect.SetPointerTailSize(0);
    EXPECT_EQ(rect.DialData().pointer.count, 3);
    // With no tail the triangle's base runs through the pivot, across the pointer.
    const TPointF a = rect.DialData().pointer.points[1];
    const TPointF b = rect.DialData().pointer.points[2];
    EXPECT_NEAR((a.x + b.x) / 2, rect.Centre().x, 0.01);
    EXPECT_NEAR((a.y + b.y) / 2, rect.Centre().y, 0.01);
    round.Zones().SetAutoFill(false);
    round.Zones().SetZoneCount(2);
    round.Zones()[0].SetMax(30);
    round.Zones()[1].SetMin(50);
    round.Zones()[1].SetMax(50);
    round.Rebuild();
    EXPECT_FALSE(round.DialData().zones[0].empty);
    EXPECT_FLOAT_EQ(round.DialData().zones[0].sweep, 72);
    EXPECT_TRUE(round.DialData().zones[1].empty);
}

TEST_F(Dials, ComputedSizesAreKeptWithoutMakingThemTheUsersOwn) {
    EXPECT_EQ(rect.UnitsPlace(), TUnitsPlace::upInsideAxis1);
    EXPECT_NE(rect.UnitsOffset(), 75);
    EXPECT_EQ(rect.BlindStyle(), TBlindStyle::bsWallWithCenterCircle);
    rect.SetUnitsOffset(30);
    EXPECT_EQ(rect.UnitsPlace(), TUnitsPlace::upUserDefined);
    rect.SetBlindCircleRadius(25);
    EXPECT_EQ(rect.BlindStyle(), TBlindStyle::bsUser);
    EXPECT_EQ(rect.BlindCircleRadius(), 25);
}

TEST_F(Dials, FlipsAndTurnsGoThroughTheKinds) {
    rect.SetAxisKind(rakRight_90);
    rect.Flip(TFlipType::fHorz);
    EXPECT_EQ(rect.AxisKind(), rakLeft_90);
    rect.SetAxisKind(rakRight_90);
    rect.Rotate(TRotateType::rClockWise);
    EXPECT_EQ(rect.AxisKind(), rakBottom_90);
    const auto start = corner.AxisKind();
    for (int i = 0; i < 4; ++i) corner.Rotate(TRotateType::rClockWise);
    EXPECT_EQ(corner.AxisKind(), start);
    corner.Flip(TFlipType::fHorz);
    EXPECT_EQ(corner.AxisKind(), rakQuadrantI);
    corner.Flip(TFlipType::fHorz);
    EXPECT_EQ(corner.AxisKind(), start);
}

TEST_F(Dials, StylesAndStoredTextWithDegenerateSizes) {
    round.SetStdDeviceStyle(9);
    EXPECT_EQ(round.Max(), 10000);
    EXPECT_EQ(round.ValuesScale(), 1000);
    EXPECT_EQ(round.Units(), "r/min x1000");
    EXPECT_EQ(round.StdDeviceStyle(), 9);
    // A preset's range is applied whole, also over a range that lies wholly below it.
    corner.SetMin(-100);
    corner.SetMax(-50);
    corner.SetStdDeviceStyle(1);
    EXPECT_EQ(corner.Min(), 0);
    EXPECT_EQ(corner.Max(), 100);
    EXPECT_EQ(corner.StdDeviceStyle(), 1);
    EXPECT_EQ(IndicatorStyleName(style_list::kRectDevice, 7), "Манометр1 (MPa)"_cp);
    rect.SetStdColorStyle(1);
    EXPECT_EQ(rect.PointerFillColor(), TColor{0xFFFFFF});
    EXPECT_EQ(rect.StdColorStyle(), 1);
    const std::string text = SchemeToText(host.Scheme());
    MimicHost other;
    EXPECT_EQ(SchemeToText(other.Load(text)), text);
    // A stored name is read against its own property's type, whatever other types share it.
    TScheme& named = other.Load(
        "object Main: TScheme\n  object D: TMsArrowRectIndicator\n    BlindStyle = bsNone\n  end\n"
        "  object V: TMsViewValue\n    FillStyle = bsClear\n  end\nend\n");
    EXPECT_EQ(dynamic_cast<TMsArrowRectIndicator*>(named.FindComponent("D"))->BlindStyle(), TBlindStyle::bsNone);
    EXPECT_EQ(dynamic_cast<TVelCustomRect*>(named.FindComponent("V"))->FillStyle(), TBrushStyle::bsClear);
    // Tiny, empty and huge ranges and sizes paint without trouble.
    for (TMsCustomArrowIndicator* const dial :
         std::initializer_list<TMsCustomArrowIndicator*>{&rect, &corner, &round}) {
        dial->SetShowBlind(true);
        dial->SetMin(-1e308);
        dial->SetMax(1e308);
        dial->SetPosition(1e300);
        dial->SetOrigRect({0, 0, 1, 1});
        host.Picture(20, 20);
        dial->SetMin(5);
        dial->SetMax(5);
        dial->SetOrigRect({0, 0, 120, 120});
        host.Picture(130, 130);
    }
}

TEST(IndicatorPalette, TheIndicatorsPageOffersBarsThenDialsAndTheValueViewIsDynamic) {
    TElements palette;
    AddIndicatorPaletteItems(palette);
    const TElementPage& page = palette.GetPageByName("Индикаторы"_cp, 1);
    std::vector<std::tuple<int, const ClassInfo*, int>> items;
    for (int i = 0; i < page.GetCount(); ++i) {
        const TElementItem& item = page.GetItem(i);
        EXPECT_EQ(item.creationKind, TCreationKind::DragRect);
        items.emplace_back(item.elementType, item.elementClass, item.imageIndex);
    }
    EXPECT_EQ(items, (std::vector<std::tuple<int, const ClassInfo*, int>>{
                         {20, &TMsHorzLineIndicator::StaticClass(), -1},
                         {21, &TMsVertLineIndicator::StaticClass(), -1},
                         {22, &TMsArrowRectIndicator::StaticClass(), 35},
                         {23, &TMsArrowCornerIndicator::StaticClass(), 36},
                         {24, &TMsArrowCircleIndicator::StaticClass(), 34},
                     }));
    EXPECT_EQ(page.GetItem(4).Caption(), "Индикатор круглый"_cp);
    const TElementPage& dynamic = palette.GetPageByName("Динамические элементы"_cp, 1);
    ASSERT_EQ(dynamic.GetCount(), 1);
    EXPECT_EQ(dynamic.GetItem(0).elementType, 50);
    EXPECT_EQ(dynamic.GetItem(0).elementClass, &TMsViewValue::StaticClass());
}

TEST(CornerBlind, AFramedWallKeepsAFrameColouredEdgeAlongItsLongSide) {
    RegisterIndicatorClasses();
    MimicHost host;
    auto& corner = *New<TMsArrowCornerIndicator>(&host.Scheme());
    corner.SetParent(&host.Scheme());
    corner.SetOrigRect({0, 0, 251, 251});
    corner.SetBlindStyle(TBlindStyle::bsFlat);
    corner.SetBlindFillColor(TColor{0x00FF00});
    const TBitmap picture = host.Picture(251, 251);
    // From the pivot's corner inwards along the diagonal: the green wall, then the black edge, then the face.
    const auto black = [](TColor c) {
        const auto v = static_cast<std::uint32_t>(c);
        return (v & 0xFF) < 0x40 && ((v >> 8) & 0xFF) < 0x40 && ((v >> 16) & 0xFF) < 0x40;
    };
    int at = 12;
    while (at < 250 && picture.ColorAt(250 - at, 250 - at) == TColor{0x00FF00}) ++at;
    ASSERT_GT(at, 20);
    int edge = 0;
    while (black(picture.ColorAt(250 - at - edge, 250 - at - edge))) ++edge;
    EXPECT_GE(edge, 4);
    EXPECT_LE(edge, 6);
}
