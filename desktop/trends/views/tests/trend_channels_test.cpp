#include <gmock/gmock.h>

#include "desktop/trends/views/line_trends.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

class Channels : public testing::Test {
protected:
    Channels() {
        server->OnGetChannelParams = [&](TObject&, TTrendServerChannel& channel) {
            const auto found = ranges.find(channel.PointId());
            if (found == ranges.end()) return;
            channel.SetEuMin(found->second.min);
            channel.SetEuMax(found->second.max);
            channel.SetEuUnits(found->second.units);
        };
        view->SetTrendServer(server.Get());
    }

    struct Range {
        double min;
        double max;
        std::string units;
    };
    std::map<int, Range> ranges;
    Owned<TCustomTrendServer> server = NewOwned<TCustomTrendServer>();
    Owned<TLineTrendView> view = NewOwned<TLineTrendView>();
};

TEST_F(Channels, ACountAboveTwentyGivesTwentyInTheFreeBaseColours) {
    view->Channels().SetChannelCount(1);
    view->Channels()[0].SetColor(TColor{0x0080FF});
    view->Channels().SetChannelCount(25);
    ASSERT_EQ(view->Channels().Count(), 20);
    EXPECT_EQ(view->Channels()[1].Color(), TColor{0x0000FF});
    EXPECT_EQ(view->Channels()[2].Color(), TColor{0x008000});
    EXPECT_EQ(view->Channels()[0].MarkerSize(), kDefaultMarkerSize);
}

TEST_F(Channels, APointChannelHoldsItsServerChannelUntilItsSourceChanges) {
    view->Channels().SetChannelCount(2);
    view->Channels()[0].SetPoint(7);
    view->Channels()[1].SetPoint(7);
    ASSERT_NE(view->Channels()[0].ServerChannel(), nullptr);
    EXPECT_EQ(view->Channels()[0].ServerChannel()->Capacity(), 2048);
    EXPECT_EQ(view->Channels()[0].ServerChannel()->RefCount(), 2);
    view->DeleteChannel(0);
    EXPECT_EQ(view->Channels()[0].ServerChannel()->RefCount(), 1);
    view->Channels()[0].SetVarName("level");
    view->Channels()[0].ValueSource().SetKind(TTrendValueKind::tsVar);
    EXPECT_EQ(view->Channels()[0].ServerChannel(), nullptr);
    EXPECT_EQ(server->FindChannel(7)->RefCount(), 0);
}

TEST_F(Channels, TheAutomaticRangeRoundsTheDrawnExtremesToDecimalSteps) {
    struct Case {
        double low, high, min, max;
    };
    const Case cases[] = {{12.3, 47.8, 10, 50},
                          {-3.2, 4.1, -4, 5},
                          {0.23, 0.71, 0, 1},
                          {0.012, 0.047, 0, 0.1},
                          {7.5, 7.5, 7, 8},
                          {0.7, 0.75, 0.7, 0.8},
                          // finite extremes whose distance is not: the range still ends
                          {-1e308, 1e308, -1e308, 1e308}};
    view->Channels().SetChannelCount(1);
    TTrendViewChannel& channel = view->Channels()[0];
    for (const Case& c : cases) {
        channel.ResetDataRange(c.low);
        channel.UpdateDataRange(std::numeric_limits<double>::infinity());  // left out, or the range never ends
        channel.UpdateDataRange(std::numeric_limits<double>::quiet_NaN());
        channel.UpdateDataRange(c.high);
        channel.RoundAutoRange();
        EXPECT_DOUBLE_EQ(channel.AutoMin(), c.min) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(channel.AutoMax(), c.max) << c.low << " " << c.high;
    }
    EXPECT_FALSE(channel.RoundAutoRange());
}

TEST_F(Channels, ScaleModesChooseTheMappedRange) {
    ranges[1] = {0, 200, "kPa"};
    view->Channels().SetChannelCount(2);
    view->Channels()[0].SetPoint(1);
    view->Channels()[1].SetPoint(1);
    TTrendViewChannel& percent = view->Channels()[0];
    view->SetScaleMode(TTrendScaleMode::tsmPercent);
    percent.SetPixelRange(300, 100);
    EXPECT_EQ(percent.ValueToPixel(200), 100);
    EXPECT_EQ(percent.ValueToPixel(500), 100);
    EXPECT_EQ(percent.ValueToPixel(std::numeric_limits<double>::infinity()), 100);
    EXPECT_EQ(percent.DisplayMax(), 100);
    view->SetScaleMode(TTrendScaleMode::tsmUser);
    view->Channels()[1].SetScaleMode(TTrendScaleMode::tsmTE);
    EXPECT_EQ(view->Channels()[1].ScaleMax(), 200);
    EXPECT_EQ(view->Channels()[0].ScaleMax(), 100);  // its own user range
    TTrendViewChannel empty = TTrendViewChannel{};
    empty.SetUserMax(0);
    empty.SetPixelRange(10, 10);
    EXPECT_EQ(empty.ValueToPixel(55), 10);
}

TEST_F(Channels, GroupsByUnitsIgnoreTheCaseOfCyrillicLettersAndByRangeAndUnitsDoNot) {
    ranges[1] = {0, 10, "м/с"_cp};
    ranges[2] = {-5, 5, "М/С"_cp};
    view->Channels().SetChannelCount(2);
    view->Channels()[0].SetPoint(1);
    view->Channels()[1].SetPoint(2);
    view->SetGroupsMode(TChannelGroupsMode::cgUnits);
    ASSERT_EQ(view->AutoGroups().Count(), 1);
    EXPECT_EQ(view->AutoGroups()[0].GroupMin(), -5);
    EXPECT_EQ(view->AutoGroups()[0].GroupMax(), 10);
    EXPECT_EQ(view->AutoGroups()[0].GroupColor(), GetTrendGroupColors()[0]);
    ranges[2] = {0, 10, "М/С"_cp};
    view->Channels()[1].SetPoint(3);
    ranges[3] = ranges[2];
    view->Channels()[1].SetPoint(3);
    view->SetGroupsMode(TChannelGroupsMode::cgMinMaxUnits);
    EXPECT_EQ(view->AutoGroups().Count(), 2);
    view->SetGroupsMode(TChannelGroupsMode::cgNone);
    EXPECT_EQ(view->AutoGroups().Count(), 0);
}

TEST_F(Channels, HandMadeGroupsAreNamedInTurnAndCollectTheRestInTheServiceGroup) {
    view->Channels().SetChannelCount(2);
    view->SetGroupsMode(TChannelGroupsMode::cgUser);
    ASSERT_EQ(view->UserGroups().Count(), 1);
    EXPECT_EQ(view->UserGroups()[0].GroupName(), "Остальные каналы"_cp);
    EXPECT_EQ(view->UserGroups()[0].ChannelCount(), 2);
    view->UserGroups().SetGroupCount(4);
    EXPECT_EQ(view->UserGroups()[1].GroupName(), "Группа каналов"_cp);
    EXPECT_EQ(view->UserGroups()[3].GroupName(), "Группа каналов 3"_cp);
    view->UserGroups().MoveChannel(&view->Channels()[0], 0, 1);
    view->UserGroups().DeleteUserGroup(1);
    EXPECT_EQ(view->UserGroups()[0].ChannelCount(), 2);
    view->UserGroups().DeleteUserGroup(0);  // the service group stays
    view->UserGroups().Pack();
    EXPECT_EQ(view->UserGroups().Count(), 1);
}

TEST_F(Channels, RecordsCopyAViewsChannelsAndRebindThem) {
    view->Channels().SetChannelCount(2);
    view->Channels()[0].SetPoint(4);
    view->Channels()[1].SetLineWidth(3);
    const Owned<TLineTrendView> other = NewOwned<TLineTrendView>();
    other->SetTrendServer(server.Get());
    other->Channels().Assign(view->Channels());
    ASSERT_EQ(other->Channels().Count(), 2);
    EXPECT_EQ(other->Channels()[1].LineWidth(), 3);
    EXPECT_EQ(other->Channels()[0].ServerChannel(), server->FindChannel(4));
    EXPECT_EQ(server->FindChannel(4)->RefCount(), 2);
}

TEST_F(Channels, ADestroyedServerLeavesItsViewsWithoutChannels) {
    view->Channels().SetChannelCount(1);
    view->Channels()[0].SetPoint(4);
    view->SetLockState(TTrendLock::User);
    ASSERT_NE(view->Channels()[0].SnapshotChannel(), nullptr);
    EXPECT_NE(view->SnapshotServer(), server.Get());
    server.Reset();
    EXPECT_EQ(view->TrendServer(), nullptr);
    EXPECT_EQ(view->Channels()[0].ServerChannel(), nullptr);
    view->SetLockState(TTrendLock::Live);
    EXPECT_EQ(view->Channels()[0].DataChannel(), nullptr);
}

TEST_F(Channels, ALockedViewOverStaticDataSharesTheServer) {
    server->SetStaticValues(true);
    view->Channels().SetChannelCount(1);
    view->Channels()[0].SetPoint(4);
    view->SetLockState(TTrendLock::User);
    EXPECT_EQ(view->SnapshotServer(), server.Get());
    server.Reset();
    EXPECT_EQ(view->SnapshotServer(), nullptr);
    EXPECT_EQ(view->Channels()[0].DataChannel(), nullptr);
}

TEST(TrendTimeScale, UnitsFollowThePixelsPerSecondAndStoredAxisLooksSurviveAssign) {
    TLineTrendTimeScale scale;
    struct Case {
        double pixels;
        double major;
    };
    for (const Case c : {Case{1000, 0.1}, {10, 10}, {80.0 / 90, 120}, {80.0 / (3 * 86400), 3 * 86400}}) {
        scale.SetPixelsPerSecond(c.pixels);
        EXPECT_DOUBLE_EQ(scale.MajorUnit(), c.major) << c.pixels;
        EXPECT_DOUBLE_EQ(scale.MinorUnit(), c.major / 2) << c.pixels;
    }
    scale.SetPixelsPerSecond(1000);
    EXPECT_EQ(scale.TimeFormat(), "hh:nn:ss.zzz");
    EXPECT_EQ(scale.GetUnitText(false), "100 мс."_cp);
    scale.SetMajorUnit(2);
    EXPECT_EQ(scale.MinorUnit(), 0.05);
    scale.SetMinorUnit(2.5);
    EXPECT_EQ(scale.MajorUnit(), 2.5);
    EXPECT_EQ(scale.GetUnitText(true), "2 с."_cp);
    EXPECT_FALSE(scale.AutomaticUnits());
    scale.SetAxisColor(clRed);
    scale.SetLineWidth(3);
    TLineTrendTimeScale copy;
    copy.Assign(scale);
    EXPECT_EQ(copy.AxisColor(), clRed);
    EXPECT_EQ(copy.LineWidth(), 3);
}

TEST(TrendTimeScale, UnitTexts) {
    TLineTrendTimeScale scale;
    const std::pair<double, std::string> cases[] = {
        {30, "30 с."_cp}, {120, "2 м."_cp}, {10800, "3 ч."_cp}, {172800, "2 д."_cp}};
    for (const auto& [unit, text] : cases) {
        scale.SetMajorUnit(unit);
        EXPECT_EQ(scale.GetUnitText(false), text);
    }
}

}  // namespace
}  // namespace velmora
