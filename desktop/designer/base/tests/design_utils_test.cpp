#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desktop/designer/base/design_types.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/base/element_painting.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

TEST(RoundOutward, WholeNumbersStayAndAnyFractionRoundsAwayFromZero) {
    const struct {
        double value;
        int rounded;
    } cases[] = {{10 * 1.5, 15},
                 {7 * 1.5, 11},
                 {7 * 0.3, 3},
                 {-7 * 0.3, -3},
                 {2.00000004, 2},
                 {-2.00000004, -2},
                 {0.9, 1},
                 {-0.3, -1},
                 {2147483646.5, std::numeric_limits<int>::max()},
                 {-2147483647.5, std::numeric_limits<int>::min()},
                 {0, 0},
                 {std::nan(""), 0},
                 {1e12, std::numeric_limits<int>::max()},
                 {-1e12, std::numeric_limits<int>::min()}};
    for (const auto& each : cases) EXPECT_EQ(RoundOutward(each.value), each.rounded) << each.value;
}

TEST(DesignTypes, PlacesQuartersAndTheirNamesMapBothWays) {
    EXPECT_EQ(AlignmentToPlace(TAlignment::taRightJustify, TTextLayout::tlBottom), TPlace::pBottomRight);
    EXPECT_EQ(AlignmentToPlace(static_cast<TAlignment>(9), TTextLayout::tlTop), TPlace::pCenter);
    TAlignment alignment{};
    TTextLayout layout{};
    PlaceToAlignment(static_cast<TPlace>(12), alignment, layout);
    EXPECT_EQ(alignment, TAlignment::taLeftJustify);
    EXPECT_EQ(layout, TTextLayout::tlCenter);

    const struct {
        int orientation;
        int quarter;
    } turns[] = {{450, 0}, {451, 1}, {-900, 3}, {3600, 0}, {2250, 2}, {3151, 0}};
    for (const auto& turn : turns) EXPECT_EQ(OrientationToQuarter(turn.orientation), turn.quarter) << turn.orientation;
    EXPECT_EQ(QuarterToOrientation(3), 2700);
    EXPECT_EQ(QuarterToOrientation(4), 0);
    EXPECT_EQ(QuarterFromText("(нет)"_cp), 0);
    EXPECT_EQ(QuarterToText(4), "");
}

TEST(DesignUtils, ColoursGoByNameOrByEightHexDigits) {
    EXPECT_EQ(ColorToStringEx(clBtnFace), "Фон кнопки"_cp);
    EXPECT_EQ(ColorToStringEx(TColor{0x123456}), "$00123456");
    EXPECT_EQ(ColorToStringEx(clLime), "Ярко-зеленый"_cp);
    EXPECT_EQ(StringToColorEx("$FF"), TColor{255});
    EXPECT_EQ(StringToColorEx("светло-зеленый"_cp), clLime);
    EXPECT_EQ(ColorNameToListIndex("Фон кнопки"_cp), kOtherColorIndex);
    EXPECT_EQ(ColorNameToListIndex("Ярко-зеленый"_cp), 10);
    EXPECT_EQ(IndexOfStandardColor(clYellow), 11);
    int names = 0;
    EnumColorNamesWithOther([&](const std::string&) { ++names; });
    EXPECT_EQ(names, kStandardColorCount + 1);
}

TEST(DesignUtils, ZoomStepsCompareAsWholePercents) {
    double scale = 0;
    EXPECT_TRUE(GetNextScaleStep(scale, 1.0));
    EXPECT_DOUBLE_EQ(scale, 1.2);
    EXPECT_TRUE(GetNextScaleStep(scale, 0.4));
    EXPECT_DOUBLE_EQ(scale, 0.6);
    EXPECT_TRUE(GetNextScaleStep(scale, 3.9));
    EXPECT_DOUBLE_EQ(scale, 4.0);
    EXPECT_FALSE(GetNextScaleStep(scale, 4.0));
    EXPECT_FALSE(GetPrevScaleStep(scale, 0.2));
    EXPECT_DOUBLE_EQ(scale, 0.2);
    EXPECT_TRUE(GetPrevScaleStep(scale, 0.8));
    EXPECT_DOUBLE_EQ(scale, 0.6);
    std::string text;
    EXPECT_TRUE(ScaleToStepText(0.6, text));
    EXPECT_EQ(text, "60%");
    EXPECT_FALSE(ScaleToStepText(0.65, text));
    EXPECT_DOUBLE_EQ(ScaleStepTextToScale("300%"), 3.0);
    EXPECT_DOUBLE_EQ(ScaleStepTextToScale("33%"), 1.0);
}

TEST(DesignUtils, UniqueNamesSkipThoseTakenInAnyLetterCase) {
    const auto root = NewOwned<TComponent>();
    New<TComponent>(root.Get())->SetName("Line1");
    New<TComponent>(New<TComponent>(root.Get()))->SetName("line2");
    EXPECT_EQ(MakeUniqueComponentName(*root, "Line"), "Line3");
    EXPECT_TRUE(NestedComponentExists("LINE2", root.Get()));
    EXPECT_FALSE(IsValidIdentText("1abc"));
    EXPECT_TRUE(IsValidIdentText(" a_1 "));
}

TEST(DesignUtils, HitGeometryClipsSegmentsAndMeasuresDistances) {
    const TRect rect{10, 10, 20, 20};
    EXPECT_TRUE(ClipLineToRect(rect, {0, 30}, {30, 0}));
    EXPECT_FALSE(ClipLineToRect(rect, {0, 12}, {8, 0}));
    EXPECT_TRUE(ClipLineToRect(rect, {20, 20}, {40, 40}));
    EXPECT_FALSE(ClipLineToRect(rect, {21, 0}, {21, 40}));
    EXPECT_DOUBLE_EQ(std::fabs(PointToLineDistance(0, 0, 10, 10, 0, 10)), std::sqrt(50.0));
    EXPECT_TRUE(PointOnSegment(0, 0, 100, 0, {50, 1}));
    EXPECT_FALSE(PointOnSegment(0, 0, 100, 0, {103, 0}));
    EXPECT_TRUE(PointOnSegment(0, 0, 100, 0, {102, 0}));
    EXPECT_EQ(CompareIntervals(0, 10, -5, 5), 1);
    EXPECT_EQ(CompareIntervals(0, 10, 11, 12), 5);
    EXPECT_EQ(ShiftStateToMoveMode({TShift::ssShift, TShift::ssCtrl}), TMoveMode::SizeByPixel);
}

TEST(DesignUtils, CornerMarksLieInsideTheCornersOfTheRectangle) {
    const TRect rect{0, 0, 100, 50};
    EXPECT_EQ(CornerMarkRect(rect, 3), (TRect{93, 43, 100, 50}));
    EXPECT_EQ(CornerMarkRect(rect, 9), rect);
    EXPECT_EQ(CornersNearWindow({0, 0, 100, 100}, {5, 7, 50, 93}), kCornerTopLeft | kCornerBottomLeft);
}

TEST(ElementPainting, DashesScaleWithTheWidthAndBordersTakeTheirAllowance) {
    const TDashPattern<int> dashDot = GetPenDashPattern(TPenStyle::psDashDot, 3);
    EXPECT_EQ(dashDot.count, 4);
    EXPECT_EQ(dashDot.lengths, (std::array<int, 6>{27, 18, 9, 18, 0, 0}));
    const TDashPattern<int> solid = GetPenDashPattern(TPenStyle::psSolid, 5);
    EXPECT_EQ(solid.count, 2);
    EXPECT_EQ(solid.lengths[0], 5);
    EXPECT_EQ(solid.lengths[1], 0);
    EXPECT_EQ(GetGPDashPattern(TPenStyle::psDashDotDot).lengths, (std::array<float, 6>{9, 3, 3, 3, 3, 3}));
    EXPECT_FALSE(CreateFlatLinePen(TPenStyle::psClear, clBlack, 1));

    EXPECT_EQ(BorderAllowance(TBorderType::btLowered, 7), 1);
    EXPECT_EQ(BorderAllowance(TBorderType::btSpace, 7), 7);
    EXPECT_EQ(BorderDrawRect({0, 0, 100, 50}, 4), (TRect{2, 2, 97, 47}));
    EXPECT_EQ(DotKindSides(1, 15), 3);
    EXPECT_EQ(DotKindSides(5, 11), 0);
    EXPECT_EQ(DotKindSides(0, 15), 0);
}

}  // namespace
}  // namespace velmora
