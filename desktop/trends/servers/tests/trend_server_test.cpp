#include "desktop/trends/servers/trend_server.h"

#include <gtest/gtest.h>

#include "core/time/date_time.h"
#include "desktop/trends/servers/trend_library.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr double kMinute = 1.0 / 24 / 60;
constexpr double kSecond = kMinute / 60;
constexpr double kTen = 46000.0 + 10.0 / 24;  // a day at 10:00

class Listener : public TComponent, public ITrendServerView {
    VELMORA_CLASS(Listener, TComponent)

    std::vector<int> codes;
    TCustomTrendServer* server = nullptr;
    void ServerNotify(TCustomTrendServer& /*from*/, int code) override {
        codes.push_back(code);
        if (code == kServerDestroying) server = nullptr;
    }
};

VELMORA_DESCRIBE(Listener) {}

std::vector<double> TimesOf(const TTrendServerChannel& channel) {
    std::vector<double> times;
    for (int i = 0; i < channel.Count(); ++i) times.push_back(channel.GetSample(i).Time);
    return times;
}

TEST(TrendServerChannel, RingGrowsInStepsAndAFullRingOverwritesTheOldest) {
    TTrendServerChannel channel{nullptr, 5};
    for (const auto& [wanted, capacity] : {std::pair{100, 256}, {1024, 1280}, {1200, 2048}, {10000, 12288}}) {
        TTrendServerChannel sized{nullptr, 1};
        sized.SetCapacity(wanted);
        EXPECT_EQ(sized.Capacity(), capacity) << wanted;
    }
    channel.SetCapacity(1200);
    channel.SetCapacity(0);
    channel.SetCapacity(2048);
    ASSERT_EQ(channel.Capacity(), 2048);
    for (int i = 0; i < 2049; ++i) channel.AddSample(0, kSampleFeed, kTen + i * kSecond, i);
    EXPECT_EQ(channel.Count(), 2048);
    EXPECT_EQ(channel.Head(), 1);
    EXPECT_EQ(channel.GetSample(0).Value, 1);
    EXPECT_EQ(channel.LastSample()->Value, 2048);
    EXPECT_THROW(channel.GetSample(2048), Exception);
    EXPECT_THROW(channel.SetCapacity(kMaxTrendCapacity + 1), Exception);
    EXPECT_EQ(channel.Capacity(), 2048);
}

TEST(TrendServerChannel, GrowingKeepsTheOrderOfAWrappedRingAndItsTimeShifts) {
    TTrendServerChannel channel{nullptr, 5};
    channel.SetCapacity(100);  // 256 slots
    for (int i = 0; i < 300; ++i) channel.AddSample(0, kSampleFeed, kTen + (i == 290 ? 200 : i) * kSecond, i);
    ASSERT_EQ(channel.TimeShifts().size(), 1u);
    channel.SetCapacity(1000);
    ASSERT_EQ(channel.Count(), 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(channel.GetSample(i).Value, 44 + i);
    EXPECT_EQ(channel.GetSample(256).State, kTrendNoValue);
    ASSERT_EQ(channel.TimeShifts().size(), 1u);
    EXPECT_EQ(channel.LogicalIndex(channel.TimeShifts()[0].RingIndex), 290 - 44);
}

TEST(TrendServerChannel, ABackwardStepIsRecordedUntilItsSamplesLeaveTheRing) {
    TTrendServerChannel channel{nullptr, 5};
    channel.SetCapacity(1);  // 256 slots
    channel.AddSample(0, kSampleFeed, kTen, 1);
    channel.AddSample(0, kSampleFeed, kTen + 5 * kMinute, 2);
    channel.AddSample(0, kSampleFeed, kTen + 3 * kMinute, 3);
    ASSERT_EQ(channel.TimeShifts().size(), 1u);
    EXPECT_EQ(channel.TimeShifts()[0].PrevTime, kTen + 5 * kMinute);
    EXPECT_EQ(channel.TimeShifts()[0].NewTime, kTen + 3 * kMinute);
    EXPECT_EQ(channel.TimeShifts()[0].RingIndex, 2);
    for (int i = 0; i < 254; ++i) channel.AddSample(0, kSampleFeed, kTen + (4 + i) * kMinute, 0);
    EXPECT_EQ(channel.TimeShifts().size(), 1u);  // the first sample went, the later of the pair is still there
    channel.AddSample(0, kSampleFeed, kTen + 300 * kMinute, 0);
    EXPECT_TRUE(channel.TimeShifts().empty());
}

TEST(TrendServerChannel, FlagsChooseWhatIsStoredAndAnEmptyRingDropsSamples) {
    TTrendServerChannel channel{nullptr, 5};
    channel.AddSample(7, kSampleFeed, kTen, 1);
    EXPECT_EQ(channel.Count(), 0);
    channel.SetCapacity(1);
    channel.AddSample(0x10, kSampleStoreState | kSampleMarkNoValue, kTen, 42);
    EXPECT_EQ(channel.GetSample(0).State, 0x10 | kTrendNoValue);
    EXPECT_EQ(channel.GetSample(0).Value, 0);  // the slot's previous content
    channel.FreeData();
    EXPECT_EQ(channel.Capacity(), 0);
}

TEST(TrendServerChannel, LocateTimeFindsTheSampleAtOrBeforeTheTimeAlsoAcrossAClockStep) {
    TTrendServerChannel channel{nullptr, 5};
    channel.SetCapacity(10);
    for (const int minute : {0, 2, 4, 6, 8}) channel.AddSample(0, kSampleFeed, kTen + minute * kMinute, minute);
    struct Case {
        double minute;
        int index;
    };
    for (const Case c : {Case{-1, -1}, {0, 0}, {3, 1}, {8, 4}, {20, 4}}) {
        EXPECT_EQ(channel.LocateTime(kTen + c.minute * kMinute), c.index) << c.minute;
    }
    EXPECT_EQ(channel.PrevCursorIndex(), 4);
    // The clock went back: 0 2 4 6 8 | 1 3 5. The first later sample in arrival order decides.
    for (const int minute : {1, 3, 5}) channel.AddSample(0, kSampleFeed, kTen + minute * kMinute, minute);
    for (const Case c : {Case{2.5, 1}, {8.5, 7}, {9, 7}}) {
        EXPECT_EQ(channel.LocateTime(kTen + c.minute * kMinute), c.index) << c.minute;
    }
    EXPECT_EQ(channel.LocateTime(kTen + 4.5 * kMinute), 2);
    EXPECT_EQ(channel.LocateTime(kTen + 7.5 * kMinute), 7);  // later than the newest
}

TEST(TrendServerChannel, AssignCopiesParametersAndTheNewestSamplesThatFit) {
    TTrendServerChannel source{nullptr, 5};
    source.SetCapacity(300);  // 512
    source.SetEuUnits("kPa");
    source.SetEuMax(16);
    for (int i = 0; i < 400; ++i) source.AddSample(i, kSampleFeed, kTen + i * kSecond, i);
    TTrendServerChannel copy{nullptr, 0};
    copy.SetCapacity(100);  // 256
    copy.Assign(source);
    EXPECT_EQ(copy.PointId(), 5);
    EXPECT_EQ(copy.EuUnits(), "kPa");
    EXPECT_EQ(copy.EuMax(), 16);
    EXPECT_EQ(copy.Capacity(), 256);
    EXPECT_EQ(copy.Count(), 256);
    EXPECT_EQ(copy.GetSample(0).Value, 144);
    EXPECT_EQ(copy.CursorIndex(), -1);
}

TEST(TrendServerChannel, RealParametersIgnoreChangesWithinTheTolerance) {
    TTrendServerChannel channel{nullptr, 5};
    int changes = 0;
    channel.OnChange = [&](TObject&) { ++changes; };
    channel.SetEuMax(100 + 1e-7);
    EXPECT_EQ(changes, 0);
    channel.SetEuMax(101);
    channel.SetPointId(-3);
    EXPECT_EQ(channel.PointId(), 0);
    EXPECT_EQ(changes, 2);
}

class TrendServer : public ::testing::Test {
protected:
    Owned<TCustomTrendServer> server = NewOwned<TCustomTrendServer>();
};

TEST_F(TrendServer, ChannelsAreSharedByPointAndDeletedWhenUnusedOnlyIfAsked) {
    int asked = 0;
    server->OnGetChannelParams = [&](TObject&, TTrendServerChannel& channel) {
        ++asked;
        channel.SetPointName("P" + std::to_string(channel.PointId()));
    };
    TTrendServerChannel& first = server->AcquireChannel(7, server->DefMaxDataCount());
    TTrendServerChannel& again = server->AcquireChannel(7, 10);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(first.RefCount(), 2);
    EXPECT_EQ(first.Capacity(), 2048);
    EXPECT_EQ(first.PointName(), "P7");
    first.SetPointId(8);
    EXPECT_EQ(first.PointName(), "P8");
    EXPECT_EQ(asked, 2);

    server->ReleaseChannel(first);
    server->ReleaseChannel(first);
    EXPECT_EQ(server->ChannelCount(), 1);  // kept, with its samples, for the next view
    server->AcquireChannel(8, 1);
    server->SetDeleteUnusedChannels(true);
    const Owned<Listener> view = NewOwned<Listener>();
    server->AttachView(*view);
    server->ReleasePoint(8);
    EXPECT_EQ(server->ChannelCount(), 0);
    EXPECT_EQ(view->codes, (std::vector<int>{kViewAttached, kUnusedChannelDeleting, kUnusedChannelDeleted}));
    EXPECT_THROW(server->DeleteChannel(0), Exception);
}

TEST_F(TrendServer, AChannelWhoseParametersFailIsNotKept) {
    server->OnGetChannelParams = [](TObject&, TTrendServerChannel&) { throw Exception{"no"}; };
    EXPECT_THROW(server->AcquireChannel(3, 10), Exception);
    EXPECT_EQ(server->ChannelCount(), 0);
    EXPECT_THROW(server->AcquireChannel(4, kMaxTrendCapacity + 1), Exception);
}

TEST_F(TrendServer, TheWindowMovesOnAndIgnoresShortStepsBack) {
    const Owned<Listener> view = NewOwned<Listener>();
    server->AttachView(*view);
    view->codes.clear();
    server->SetStartTime(kTen);
    EXPECT_NEAR(server->Duration(), 20 * kMinute, 1e-9);
    server->SetDuration(20 * kMinute + 0.5 * kSecond / 1000);
    EXPECT_EQ(view->codes.size(), 1u);
    server->SetCurrentTime(kTen + 30 * kMinute + 0.4 * kSecond);
    EXPECT_NEAR(server->EndTime(), kTen + 30 * kMinute + kSecond, 1e-9);
    EXPECT_NEAR(server->StartTime(), kTen + 10 * kMinute + kSecond, 1e-9);
    const double end = server->EndTime();
    server->SetCurrentTime(server->CurrentTime() - 30 * kSecond);
    EXPECT_EQ(server->EndTime(), end);
    server->SetCurrentTime(server->CurrentTime() - 25 * kMinute);
    EXPECT_LT(server->EndTime(), end);
    server->BeginUpdate(0);
    server->SetCurrentTime(kTen + 60 * kMinute);
    server->EndUpdate(0);
    EXPECT_EQ(std::ranges::count(view->codes, kWindowChanged), 3);
    server->SetStartTime(-1);
    server->SetDuration(-1);
    EXPECT_NEAR(server->Duration(), 20 * kMinute, 1e-6);
}

TEST_F(TrendServer, CopyToTakesTheWindowTheZoneAndTheChannelsOfThePointsItHas) {
    TzRecord zone;
    zone.bias = -3 * 3600;
    zone.standardName = "MSK";
    server->SetTimeZone(zone);
    server->SetStartTime(kTen);
    TTrendServerChannel& channel = server->AcquireChannel(1, 10);
    channel.AddSample(0, kSampleFeed, kTen, 5);
    const Owned<TCustomTrendServer> copy = NewOwned<TCustomTrendServer>();
    EXPECT_EQ(server->CopyTo(nullptr, {}), 0);
    const std::int32_t points[] = {1, 2};
    EXPECT_EQ(server->CopyTo(copy.Get(), points), 1);
    EXPECT_EQ(copy->StartTime(), kTen);
    EXPECT_EQ(copy->TimeZone(), zone);
    ASSERT_NE(copy->FindChannel(1), nullptr);
    EXPECT_GE(copy->FindChannel(1)->Capacity(), 256);
    EXPECT_EQ(TimesOf(*copy->FindChannel(1)), std::vector<double>{kTen});
}

TEST_F(TrendServer, CursorReportsWhetherAnyChannelMovedToAnotherSample) {
    TTrendServerChannel& channel = server->AcquireChannel(1, 10);
    for (const int minute : {0, 2, 4}) channel.AddSample(0, kSampleFeed, kTen + minute * kMinute, minute);
    EXPECT_FALSE(server->SetCursorTime(kTen + kMinute));
    server->SetCursorEnabled(true);
    EXPECT_EQ(channel.CursorIndex(), -1);
    EXPECT_FALSE(server->SetCursorTime(kTen + kMinute));
    EXPECT_EQ(channel.CursorIndex(), 0);
    EXPECT_FALSE(server->SetCursorTime(kTen + 1.5 * kMinute));
    EXPECT_TRUE(server->SetCursorTime(kTen + 3 * kMinute));
}

TEST_F(TrendServer, DestroyingTellsTheViewsFirst) {
    const Owned<Listener> view = NewOwned<Listener>();
    server->AttachView(*view);
    server->AcquireChannel(1, 10);
    view->codes.clear();
    server.Reset();
    EXPECT_EQ(view->codes, std::vector<int>{kServerDestroying});  // and then no more
}

TEST_F(TrendServer, AFreedViewLeavesTheServer) {
    auto view = NewOwned<Listener>();
    server->AttachView(*view);
    server->AttachView(*view);
    EXPECT_EQ(server->ViewCount(), 1);
    view.Reset();
    EXPECT_EQ(server->ViewCount(), 0);
    GetTrendServerList().Add(*server);
    EXPECT_EQ(GetTrendServerList().Get(GetTrendServerList().Count() - 1), server.Get());
    const int listed = GetTrendServerList().Count();
    server.Reset();
    EXPECT_EQ(GetTrendServerList().Count(), listed - 1);
}

TEST(TrendLibrary, ValuesAreFormattedByTheirType) {
    EXPECT_EQ(FormatTrendValue(4, "", 12.9), "12");
    EXPECT_EQ(FormatTrendValue(2, "", -7.9), "-7");
    EXPECT_EQ(FormatTrendValue(1, "", 0.5), "TRUE");
    EXPECT_EQ(FormatTrendValue(1, "", 0), "FALSE");
    EXPECT_EQ(FormatTrendValue(0, "", 1), "");
    EXPECT_EQ(FormatTrendValue(8, "", 1), "");
    EXPECT_EQ(FormatTrendValue(3, "", 0.25), "0.25");
    EXPECT_FALSE(FormatTrendValue(7, "", kTen).empty());
}

TEST(TrendLibrary, TheWindowEndsAtTheNextWholeSecond) {
    const double before = 46000.0 + (23 * 3600 + 59 * 60 + 59.5) / 86400.0;
    EXPECT_NEAR(NextWholeSecond(before), 46001.0, 1e-9);
    const TrendTimeWindow window = DefaultTimeWindow();
    EXPECT_NEAR(window.end - window.start, 20 * kMinute, 1e-9);
    EXPECT_GT(window.end, window.current);
}

TEST(TrendLibrary, ColourTables) {
    EXPECT_EQ(GetTrendGroupColors()[0], TColor{0xA6A6FF});
    EXPECT_EQ(GetTrendGroupColors()[2], TColor{0xA6D3A6});
    EXPECT_EQ(IndexOfTrendGroupColor(TColor{0xA6D3A6}), 2);
    EXPECT_EQ(IndexOfTrendGroupColor(TColor{0x123456}), -1);
    const auto channels = TrendChannelColors();
    ASSERT_EQ(channels.size(), 25u);
    EXPECT_EQ(std::vector(channels.end() - 5, channels.end()),
              (std::vector{TColor{0}, TColor{0xC0C0C0}, TColor{0x00FF00}, TColor{0x00FFFF}, TColor{0xFFFFFF}}));
    EXPECT_EQ(ScaleModeText(3), "Нормированный 100%"_cp);
    EXPECT_EQ(LimitKindText(0), "");
    EXPECT_EQ(GroupsModeText(5), "");
}

}  // namespace
}  // namespace velmora
