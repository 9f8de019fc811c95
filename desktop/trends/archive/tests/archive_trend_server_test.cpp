// The archive trend server against the real project server and archive database.
#include "desktop/trends/archive/archive_trend_server.h"

#include "desktop/common/client/tests/archive_rows.h"
#include "desktop/common/client/tests/archive_server_fixture.h"
#include "platform/base/format.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "server/sql/day_tables.h"

namespace velmora {
namespace {

// Tells what the reader reported and keeps the errors.
class Server : public THistTrendServer {
public:
    explicit Server(UpdateThreadOptions options) : THistTrendServer{std::move(options)} {}
    std::vector<std::string> errors;
    bool idle = false;

protected:
    void ReportError(const std::exception& error) override { errors.emplace_back(error.what()); }
};

class ArchiveTrends : public ArchiveServerTest<Server> {
protected:
    ArchiveTrends() {
        server->OnBeforeRequest = [&](TObject&, int kind) { server->idle = kind == 0; };
    }

    // Hourly values from `fromHour` to `toHour` after the UTC midnight that opens `day`; each value is its hour.
    void StoreHours(std::int32_t pointId, double day, int fromHour, int toHour) {
        PrepareEngine();
        SqlConnection database{{.database = archive.databaseName}};
        for (int hour = fromHour; hour <= toHour; ++hour) {
            const double time = day + hour * kHour;
            InsertArchiveRow(database, kPointHistory, time,
                             "(IDNO, POINT_ID, TIME_STAMP, STATUS, N_VALUE) VALUES (0, ?, ?, 0, ?)",
                             {pointId, time, static_cast<double>(hour)});
        }
    }

    [[nodiscard]] bool Loaded() {
        return RunUntil([&] {
            if (!server->idle) return false;
            for (int i = 0; i < server->ChannelCount(); ++i) {
                if (server->GetChannel(i).LoadState() == TrendLoadState::Loading) return false;
            }
            return true;
        });
    }

    static std::vector<double> HoursOf(const TTrendServerChannel& channel) {
        std::vector<double> hours;
        for (int i = 0; i < channel.Count(); ++i) hours.push_back(channel.GetSample(i).Value);
        return hours;
    }

    static std::vector<double> Hours(int from, int to) {
        std::vector<double> hours;
        for (int hour = from; hour <= to; ++hour) hours.push_back(hour);
        return hours;
    }
};

TEST_F(ArchiveTrends, ALocalDayAcrossTheSpringChangeIsReadWholeInTheProjectsZone) {
    StoreHours(level, kSpringDay - 1, 18, 47);
    TTrendServerChannel& channel = server->AcquireChannel(level, server->DefMaxDataCount());
    ShowLocalDay(kSpringDay);
    Start();
    ASSERT_TRUE(Loaded());
    EXPECT_THAT(server->errors, testing::IsEmpty());
    EXPECT_EQ(channel.PointName(), "level");
    EXPECT_EQ(channel.EuUnits(), "m");
    EXPECT_EQ(channel.LoadState(), TrendLoadState::Ready);
    // Local midnight is 22:00 UTC the day before, and the next one 21:00 UTC: a day of 23 hours, which the
    // value in force at its start, 21:00, opens.
    EXPECT_NEAR(server->StartTime(), kSpringDay - 2 * kHour, 1e-9);
    EXPECT_NEAR(server->Duration(), 23 * kHour, 1e-9);
    EXPECT_EQ(HoursOf(channel), Hours(21, 44));
    EXPECT_EQ(server->TimeZone(), *TzStrToTimeZone(kEasternZone));
}

TEST_F(ArchiveTrends, FastPagingEndsWithTheLastRangeOnly) {
    StoreHours(level, kSpringDay - 3, 0, 5 * 24);
    TTrendServerChannel& channel = server->AcquireChannel(level, server->DefMaxDataCount());
    ShowLocalDay(kSpringDay - 2);
    Start();
    for (int i = 0; i < 4; ++i) server->NextPeriod();
    server->PriorPeriod();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(server->Range().StartTime(), kSpringDay + 1);
    // 2023-03-27 in EEST is 21:00 UTC to 21:00 UTC; the hours count from kSpringDay - 3.
    EXPECT_EQ(HoursOf(channel), Hours(3 * 24 + 20, 4 * 24 + 20));
    EXPECT_THAT(server->errors, testing::IsEmpty());
}

TEST_F(ArchiveTrends, AServerThatGoesAwayLeavesAnErrorOnTheChannel) {
    StoreHours(level, kSpringDay, 0, 3);
    TTrendServerChannel& channel = server->AcquireChannel(level, server->DefMaxDataCount());
    ShowLocalDay(kSpringDay);
    Start();
    ASSERT_TRUE(Loaded());
    service.Kill();
    server->idle = false;
    server->Reload();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(channel.LoadState(), TrendLoadState::Failed);
    EXPECT_THAT(server->errors, testing::Not(testing::IsEmpty()));
}

TEST_F(ArchiveTrends, ADayThatCannotBeTakenOverEndsTheLoadAsFailedUntilTheNextLoad) {
    StoreHours(level, kSpringDay - 3, 0, 3 * 24);
    TTrendServerChannel& channel = server->AcquireChannel(level, server->DefMaxDataCount());
    // From 01:00 UTC on the first day to the local midnight of kSpringDay, 22:00 UTC: three days.
    server->Range().SetRangeType(TRangeType::rtRange);
    server->Range().SetDate1(kSpringDay - 3 + 3 * kHour);
    server->Range().SetDate2(kSpringDay);
    int taken = 0;
    bool failing = true;
    server->OnAfterRequest = [&](TObject&, int kind) {
        if (kind != static_cast<int>(ArchiveRequestKind::PointValues) || channel.Count() == 0) return;
        if (++taken == 2 && failing) throw Exception{"no room for the second day"};
    };
    Start();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(channel.LoadState(), TrendLoadState::Failed);
    // The reader stopped after the day that failed: what came before stays, the third day never came.
    EXPECT_EQ(HoursOf(channel), Hours(0, 47));

    failing = false;
    server->idle = false;
    server->Reload();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(channel.LoadState(), TrendLoadState::Ready);
    EXPECT_EQ(HoursOf(channel), Hours(0, 2 * 24 + 21));
}

TEST_F(ArchiveTrends, ClosingDuringALoadDoesNotWait) {
    StoreHours(level, kSpringDay - 3, 0, 5 * 24);
    server->AcquireChannel(level, server->DefMaxDataCount());
    server->Range().SetRangeType(TRangeType::rtRange);
    server->Range().SetDate1(kSpringDay - 3);
    server->Range().SetDate2(kSpringDay + 3);
    bool reading = false;
    server->OnAfterRequest = [&](TObject&, int kind) {
        reading = reading || kind == static_cast<int>(ArchiveRequestKind::PointValues);
    };
    Start();
    ASSERT_TRUE(RunUntil([&] { return reading; }));
    server.Reset();
    CallbackQueue::Main()->RunPending();
    SUCCEED();
}

TEST(ArchiveTrendServer, IsStaticAndConfiguredByItsArchiveAndNode) {
    const Owned<THistTrendServer> server = NewOwned<THistTrendServer>();
    EXPECT_TRUE(server->StaticValues());
    EXPECT_FALSE(server->IsConfigured());
    server->SetSource([](ArchiveSource& source) {
        source.archiveGuid = "{X}";
        source.nodeId = 2;
    });
    EXPECT_TRUE(server->IsConfigured());
}

}  // namespace
}  // namespace velmora
