#include "desktop/mimic/indicators/line_indicator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "desktop/mimic/indicators/indicator_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/os/cp1251.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;
using TickKind = TMsCustomIndicatorElement::TickKind;
using enum TIndicatorTickPlace;

namespace {

class LineIndicator : public testing::Test {
protected:
    LineIndicator() {
        RegisterIndicatorClasses();
        host.AddPoint({.id = 12, .type = TBasicType::Lreal, .value = 40});
        host.Scheme().SetUnitName("Main");
        bar.SetName("Level");
        bar.SetParent(&host.Scheme());
        bar.PositionConditions().SetSrcPointId(12);
    }

    const TMsLineIndicatorPaintData& Data() const { return bar.LinePaintData(); }

    MimicHost host;
    TMsVertLineIndicator& bar = *New<TMsVertLineIndicator>(&host.Scheme());
};

}  // namespace

TEST_F(LineIndicator, TicksAreTheEndsAndTheMultiplesInsideTheRangeAndNeverTooMany) {
    struct Case {
        double min, max, step;
        int count;
        double first;
    };
    const Case cases[] = {
        {0, 100, 20, 6, 20},
        {0, 100, 0, 2, 0},
        {0, 5, 20, 2, 0},
        {-100, -50, 20, 4, -80},
        {0, 1e9, 5, 2, 0},
        {0, 1, 1e-300, 2, 0},
        {1e15, 1e15 + 100, 1e-3, 2, 1e15},
        {0, 49995, 5, 10000, 5},
        {0, 50000, 5, 2, 0},
    };
    for (const Case& c : cases) {
        bar.SetMax(1e300);
        bar.SetMin(c.min);
        bar.SetMax(c.max);
        const TTickCount ticks = TCustomIndicatorPaintData::CountTicks(bar, c.step);
        EXPECT_EQ(ticks.count, c.count) << c.min << ".." << c.max << " by " << c.step;
        EXPECT_DOUBLE_EQ(ticks.first, c.first) << c.min << ".." << c.max << " by " << c.step;
    }
    // A kind past the limit keeps only its two end labels.
    bar.SetMin(0);
    bar.SetMax(1e9);
    bar.SetTickStep(TickKind::Major, 5);
    EXPECT_EQ(Data().labels.items.size(), 2U);
    EXPECT_EQ(Data().tickLists[2].ticks.size(), 2U);
}

TEST_F(LineIndicator, CoincidingTicksAreDroppedOnBothSides) {
    EXPECT_EQ(bar.TickPlace(), tplBoth);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(Data().tickLists[side * 3 + 0].ticks.size(), 10U);
        EXPECT_EQ(Data().tickLists[side * 3 + 1].ticks.size(), 5U);
        EXPECT_EQ(Data().tickLists[side * 3 + 2].ticks.size(), 6U);
    }
    // Major ticks run from the bottom of the scale to its top, and labels stand beside them.
    const auto& major = Data().tickLists[2].ticks;
    EXPECT_FLOAT_EQ(major.front().y1, static_cast<float>(Data().firstTicks.bottom - 1));
    EXPECT_FLOAT_EQ(major.back().y1, static_cast<float>(Data().firstTicks.top));
    ASSERT_EQ(Data().labels.items.size(), 6U);
    EXPECT_EQ(Data().labels.items[0].text, "0");
    EXPECT_EQ(Data().labels.items[3].text, "60");
    EXPECT_EQ(Data().labels.items[5].text, "100");
}

TEST_F(LineIndicator, TheBarFillsWithTheClampedValueAndSmallChangesRepaintNothing) {
    const TRect bar0 = Data().bar;
    bar.SetPosition(50);
    EXPECT_EQ(Data().value.bottom, bar0.bottom);
    EXPECT_EQ(Data().value.top, bar0.bottom - RoundAway(50.0 * bar0.Height() / 100));
    const int before = bar.Invalidations();
    bar.SetPosition(50 + 1e-7);
    EXPECT_EQ(bar.Invalidations(), before);
    bar.SetPosition(500);
    EXPECT_EQ(bar.Position(), 100);
    EXPECT_EQ(Data().value.top, bar0.top);
    bar.SetPosition(-5);
    EXPECT_EQ(Data().value.top, bar0.bottom);
    // Without a fixed size the bar never gets thinner than 10 pixels; with one it keeps its size.
    bar.SetOrigRect({0, 0, 40, 301});
    EXPECT_GE(Data().bar.Width(), 10);
    bar.SetFixedLineSize(true);
    bar.SetLineSize(20);
    bar.SetOrigRect({0, 0, 200, 301});
    EXPECT_EQ(Data().bar.Width(), 20);
    // Without a scale the bar fills the inner rectangle less the spacing.
    bar.SetFixedLineSize(false);
    bar.SetTickPlace(tplNone);
    EXPECT_EQ(Data().bar.left, Data().inner.left + 4);
    EXPECT_EQ(Data().bar.right, Data().inner.right - 4);
}

TEST_F(LineIndicator, RangeWritersKeepTheOrderAndIgnoreNaN) {
    bar.SetPosition(80);
    bar.SetMax(-10);
    EXPECT_EQ(bar.Max(), 0);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetMax(100);
    bar.SetMin(300);
    EXPECT_EQ(bar.Min(), 100);
    bar.SetMin(std::nan(""));
    bar.SetMax(std::numeric_limits<double>::infinity());
    EXPECT_EQ(bar.Min(), 100);
    EXPECT_EQ(bar.Max(), 100);
    bar.SetPosition(std::nan(""));
    EXPECT_EQ(bar.Position(), 100);
    // Huge, reversed and empty ranges and a zero size draw without trouble.
    for (const auto& [low, high] : {std::pair{-1e308, 1e308}, {5.0, 5.0}, {0.0, 1e-12}}) {
        bar.SetMin(-1e308);
        bar.SetMax(high);
        bar.SetMin(low);
        bar.Zones().SetZoneCount(3);
        bar.SetPosition(high);
        bar.SetOrigRect({0, 0, 0, 0});
        host.Picture(50, 50);
        bar.SetOrigRect({0, 0, 111, 301});
        host.Picture(120, 310);
    }
}

TEST_F(LineIndicator, ValuesScaleIsAPowerOfTen) {
    const std::pair<double, double> cases[] = {{50, 100}, {100, 100}, {150, 1000}, {0.5, 0.1}, {0.05, 0.01}, {1, 1}};
    for (const auto& [written, stored] : cases) {
        bar.SetValuesScale(written);
        EXPECT_DOUBLE_EQ(bar.ValuesScale(), stored) << written;
    }
    bar.SetValuesScale(0);
    bar.SetValuesScale(-3);
    EXPECT_EQ(bar.ValuesScale(), 1);
}

TEST_F(LineIndicator, StylesAreAppliedAndDetected) {
    EXPECT_EQ(bar.StdDeviceStyle(), 9);
    bar.SetStdDeviceStyle(10);
    EXPECT_EQ(bar.TickPlace(), tplBoth);
    EXPECT_TRUE(bar.FixedLineSize());
    EXPECT_EQ(bar.LineSize(), 10);
    EXPECT_EQ(bar.StdDeviceStyle(), 10);
    // An unsized style leaves the fixed size, so the sized style with that size is found.
    bar.SetStdDeviceStyle(1);
    EXPECT_EQ(bar.TickPlace(), tplTopLeft);
    EXPECT_EQ(bar.StdDeviceStyle(), 2);
    bar.SetStdColorStyle(1);
    EXPECT_EQ(bar.FillColor(), TColor{0});
    EXPECT_EQ(bar.LineValueColor(), TColor{0xFFFFFF});
    EXPECT_EQ(bar.StdColorStyle(), 1);
    bar.SetFillColor(TColor{0x123456});
    EXPECT_EQ(bar.StdColorStyle(), 0);
    for (const TickKind kind : {TickKind::SubMinor, TickKind::Minor, TickKind::Major}) {
        bar.SetTickVisible(kind, false);
    }
    EXPECT_EQ(bar.TicksStyle(), 13);
    bar.SetStdDeviceStyle(77);
    EXPECT_EQ(bar.StdDeviceStyle(), 2);
    EXPECT_EQ(IndicatorStyleName(style_list::kLineDevice, 99), "Пользовательский"_cp);
    EXPECT_EQ(IndicatorStyleIdByName(style_list::kLineColor, "Серая тема"_cp), 4);
    EXPECT_EQ(IndicatorStyleIdByName(style_list::kLineColor, "Зеленая"_cp), 0);
}

TEST_F(LineIndicator, FlipAndRotate) {
    EXPECT_FALSE(bar.CanFlip(TFlipType::fHorz));
    bar.SetTickPlace(tplTopLeft);
    ASSERT_TRUE(bar.CanFlip(TFlipType::fHorz));
    EXPECT_FALSE(bar.CanFlip(TFlipType::fVert));
    bar.Flip(TFlipType::fHorz);
    EXPECT_EQ(bar.TickPlace(), tplBottomRight);
    TMsHorzLineIndicator& horizontal = *New<TMsHorzLineIndicator>(&host.Scheme());
    horizontal.SetParent(&host.Scheme());
    EXPECT_EQ(horizontal.OrigSize().OrigRect(), (TRect{0, 0, 301, 111}));
    horizontal.SetTickPlace(tplTopLeft);
    horizontal.Rotate(TRotateType::rClockWise);
    EXPECT_EQ(horizontal.Orient(), TOrient::oVert);
    EXPECT_EQ(horizontal.OrigSize().OrigRect(), (TRect{95, -95, 206, 206}));
    EXPECT_EQ(horizontal.TickPlace(), tplBottomRight);
}

TEST_F(LineIndicator, StoredTextComesBackUnchangedWithZonesAgainstTheStoredRange) {
    bar.SetName("Tank");
    bar.SetMax(1000);
    bar.Zones().SetZoneCount(2);
    bar.Zones()[0].SetMax(600);
    bar.Zones()[1].SetFillColor(TColor{0x0000FF});
    bar.SetLineValueColor(TColor{0xFF0000});
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_NE(text.find("Max = 600"), std::string::npos) << text;
    MimicHost other;
    TScheme& loaded = other.Load(text);
    auto* const back = dynamic_cast<TMsVertLineIndicator*>(loaded.FindComponent("Tank"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Zones().Count(), 2);
    EXPECT_DOUBLE_EQ(back->Zones()[0].Max(), 600);
    EXPECT_DOUBLE_EQ(back->Zones()[1].Min(), 600);
    EXPECT_DOUBLE_EQ(back->Zones()[1].Max(), 1000);
    EXPECT_EQ(SchemeToText(loaded), text);

    // A range wholly below zero comes back as stored.
    const std::string below =
        "object Main: TScheme\n  object Low: TMsHorzLineIndicator\n    Max = -50\n    Min = -100\n  end\nend\n";
    TScheme& low = other.Load(below);
    auto* const range = dynamic_cast<TMsLineIndicator*>(low.FindComponent("Low"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->Min(), -100);
    EXPECT_EQ(range->Max(), -50);
    EXPECT_EQ(range->Orient(), TOrient::oHorz);
}

TEST_F(LineIndicator, FollowsItsPointAndIsBlockedByAFaultyCondition) {
    host.Prepare();
    host.Scheme().Refresh();
    EXPECT_EQ(bar.Position(), 40);
    host.FindPoint(12)->value = 75;
    host.Scheme().Refresh();
    EXPECT_EQ(bar.Position(), 75);
    // Preparing again works out the block afresh.
    bar.PositionConditions().SetSrcPointId(999);
    bar.PositionConditions().SetDisableOwnerOnConfigError(true);
    host.Prepare();
    EXPECT_TRUE(bar.Blocked());
    EXPECT_FALSE(bar.Enabled());
    EXPECT_TRUE(host.Journalled("Индикатор \"Main.Level\" БЛОКИРОВАН"_cp));
    bar.PositionConditions().SetSrcPointId(12);
    host.Prepare();
    EXPECT_FALSE(bar.Blocked());
    EXPECT_TRUE(bar.Enabled());
}

TEST(LineIndicatorZones, StoredBoundsGoThroughTheZoneWritersAgainstTheStoredRange) {
    RegisterIndicatorClasses();
    // Stored with a gap, as a layout without auto fill would be: the second zone's Min moves the first one's Max.
    MimicHost host;
    TScheme& scheme = host.Load(
        "object Main: TScheme\n  object Gap: TMsVertLineIndicator\n    Zones = <\n      item\n        Max = 30\n"
        "      end\n      item\n        Max = 200\n        Min = 50\n      end>\n    Max = 200\n  end\nend\n");
    auto* const bar = dynamic_cast<TMsLineIndicator*>(scheme.FindComponent("Gap"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Zones().Count(), 2);
    EXPECT_DOUBLE_EQ(bar->Zones()[0].Min(), 0);
    EXPECT_DOUBLE_EQ(bar->Zones()[0].Max(), 50);
    EXPECT_DOUBLE_EQ(bar->Zones()[1].Min(), 50);
    EXPECT_DOUBLE_EQ(bar->Zones()[1].Max(), 200);
}

TEST(GenericLineIndicator, ComesBackInTheOrientationItWasStoredIn) {
    RegisterIndicatorClasses();
    MimicHost host;
    for (const TOrient orient : {TOrient::oHorz, TOrient::oVert}) {
        auto& bar = *New<TMsLineIndicator>(&host.Scheme());
        bar.SetName(orient == TOrient::oHorz ? "Across" : "Upright");
        bar.SetParent(&host.Scheme());
        bar.SetOrient(orient);
    }
    const std::string text = SchemeToText(host.Scheme());
    MimicHost other;
    TScheme& loaded = other.Load(text);
    EXPECT_EQ(dynamic_cast<TMsLineIndicator*>(loaded.FindComponent("Across"))->Orient(), TOrient::oHorz);
    EXPECT_EQ(dynamic_cast<TMsLineIndicator*>(loaded.FindComponent("Upright"))->Orient(), TOrient::oVert);
    EXPECT_EQ(SchemeToText(loaded), text);
}
