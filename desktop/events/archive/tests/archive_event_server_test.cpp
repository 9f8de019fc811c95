// The archive event server against the real project server and archive database.
#include "desktop/events/archive/archive_event_server.h"

#include "desktop/common/client/tests/archive_rows.h"
#include "desktop/common/client/tests/archive_server_fixture.h"
#include "desktop/events/list/event_fields.h"
#include "desktop/events/views/event_grid.h"
#include "platform/base/format.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "server/sql/day_tables.h"

namespace velmora {
namespace {

class Server : public THistEventServer {
public:
    explicit Server(UpdateThreadOptions options) : THistEventServer{std::move(options)} {}
    std::vector<std::string> errors;
    bool idle = false;

protected:
    void HandleError(const std::exception& error) override { errors.emplace_back(error.what()); }
};

struct StoredEvent {
    double time;
    std::int32_t pointId;
    std::int32_t ackUserId = 0;
    std::int32_t changeMask = 1;
    std::int32_t ackCookie = 0;
};

class ArchiveEvents : public ArchiveServerTest<Server> {
protected:
    ArchiveEvents() {
        server->OnState = [&](THistEventServer&, int kind) { server->idle = kind == 0; };
    }

    // Each event's message is its hour after the UTC midnight that opens `day`.
    void StoreHours(double day, int fromHour, int toHour, std::int32_t pointId) {
        std::vector<StoredEvent> events;
        for (int hour = fromHour; hour <= toHour; ++hour) events.push_back({day + hour * kHour, pointId});
        Store(events, day);
    }

    void Store(const std::vector<StoredEvent>& events, double day) {
        PrepareEngine();
        SqlConnection database{{.database = archive.databaseName}};
        for (const StoredEvent& event : events) {
            const int hour = static_cast<int>(std::lround((event.time - day) / kHour));
            InsertArchiveRow(database, kEventHistory, event.time,
                             "(IDNO, NODE_ID, EVENT_ID, TIME_STAMP, CHANGE_MASK, EVENT_STATE, SEVERITY, MSG_TEXT, "
                             "CONDITION_TYPE, POINT_ID, ACK_COOKIE, ACK_USER_ID) "
                             "VALUES (0, ?, 1, ?, ?, 3, 800, ?, 4, ?, ?, ?)",
                             {node, event.time, event.changeMask, std::to_string(hour) + "   ", event.pointId,
                              event.ackCookie, event.ackUserId});
        }
    }

    [[nodiscard]] bool Loaded() {
        return RunUntil([&] { return server->idle; });
    }

    std::vector<int> HoursListed() const {
        std::vector<int> hours;
        TEventList& events = server->Events();
        for (int i = 0; i < events.Count(); ++i) hours.push_back(std::stoi(events.Items(i).Record.text.Str()));
        return hours;
    }

    static std::vector<int> Hours(int from, int to) {
        std::vector<int> hours;
        for (int hour = from; hour <= to; ++hour) hours.push_back(hour);
        return hours;
    }
};

TEST_F(ArchiveEvents, ALocalDayAcrossTheSpringChangeIsReadWholeInTheProjectsZone) {
    StoreHours(kSpringDay - 1, 18, 47, level);
    ShowLocalDay(kSpringDay);
    Start();
    ASSERT_TRUE(Loaded());
    EXPECT_THAT(server->errors, testing::IsEmpty());
    EXPECT_EQ(server->LoadState(), EventLoadState::Complete);
    // Local midnight is 22:00 UTC the day before, the next one 21:00 UTC: a day of 23 hours.
    EXPECT_NEAR(server->StartTime(), kSpringDay - 2 * kHour, 1e-9);
    EXPECT_NEAR(server->EndTime() - server->StartTime(), 23 * kHour, 1e-9);
    EXPECT_EQ(HoursListed(), Hours(22, 44));
    EXPECT_EQ(server->TimeZone(), *TzStrToTimeZone(kEasternZone));
    const EventListEntry& first = server->Events().Items(0);
    EXPECT_EQ(server->GetPointName(first.Record.pointNo), "level");
    EXPECT_EQ(server->GetPointUnits(first.Record.pointNo), "m");
    EXPECT_EQ(server->GetNodeName(first.NodeIndex), "plc");
    EXPECT_EQ(server->GetUserName(first.Record.ackUserNo), "");
    // Shown in the project's zone: 22:00 UTC is 00:00 there.
    EXPECT_THAT(EventFieldText(*server, first, kFieldTime), testing::HasSubstr("00:00:00"));
}

TEST_F(ArchiveEvents, RowsOfNoPointAreLeftOutAndUnknownUsersAreNamedDeleted) {
    Store({{kSpringDay + 10 * kHour, level, 999}, {kSpringDay + 11 * kHour, 0}}, kSpringDay);
    ShowLocalDay(kSpringDay);
    Start();
    ASSERT_TRUE(Loaded());
    ASSERT_EQ(server->Events().Count(), 1);
    EXPECT_EQ(server->GetUserName(server->Events().Items(0).Record.ackUserNo), "(Пользователь удален)"_cp);
    EXPECT_EQ(server->GetPointName(-1), "(Точка удалена)"_cp);
}

TEST_F(ArchiveEvents, FastPagingEndsWithTheLastRangeOnly) {
    StoreHours(kSpringDay - 3, 0, 5 * 24, level);
    ShowLocalDay(kSpringDay - 2);
    Start();
    for (int i = 0; i < 4; ++i) server->NextPeriod();
    server->PriorPeriod();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(server->Range().StartTime(), kSpringDay + 1);
    // 2023-03-27 in EEST is 21:00 UTC to 21:00 UTC; the hours count from kSpringDay - 3.
    EXPECT_EQ(HoursListed(), Hours(3 * 24 + 21, 4 * 24 + 20));
    EXPECT_EQ(server->LoadState(), EventLoadState::Complete);
    EXPECT_THAT(server->errors, testing::IsEmpty());
}

TEST_F(ArchiveEvents, AServerThatGoesAwayLeavesAFailedLoadAndAnError) {
    StoreHours(kSpringDay, 0, 3, level);
    ShowLocalDay(kSpringDay);
    Start();
    ASSERT_TRUE(Loaded());
    service.Kill();
    server->idle = false;
    server->Reload();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(server->LoadState(), EventLoadState::Failed);
    EXPECT_THAT(server->errors, testing::Not(testing::IsEmpty()));
}

TEST_F(ArchiveEvents, ADayThatCannotBeTakenOverEndsTheLoadAsFailedUntilTheNextLoad) {
    StoreHours(kSpringDay - 3, 0, 3 * 24, level);
    // From 01:00 UTC on the first day to the local midnight of kSpringDay, 22:00 UTC: three slices.
    server->Range().SetRangeType(TRangeType::rtRange);
    server->Range().SetDate1(kSpringDay - 3 + 3 * kHour);
    server->Range().SetDate2(kSpringDay);
    int taken = 0;
    bool failing = true;
    server->OnNotify = [&](THistEventServer& sender, int kind) {
        if (kind != static_cast<int>(ArchiveRequestKind::PointValues) || sender.Events().Count() == 0) return;
        if (++taken == 2 && failing) throw Exception{"no room for the second day"};
    };
    Start();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(server->LoadState(), EventLoadState::Failed);
    // The reader stopped after the day that failed: what came before stays, the third day never came.
    EXPECT_EQ(HoursListed(), Hours(1, 47));

    failing = false;
    server->idle = false;
    server->Reload();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(server->LoadState(), EventLoadState::Complete);
    EXPECT_EQ(HoursListed(), Hours(1, 2 * 24 + 21));
}

TEST_F(ArchiveEvents, ClosingDuringALoadDoesNotWait) {
    StoreHours(kSpringDay - 3, 0, 5 * 24, level);
    server->Range().SetRangeType(TRangeType::rtRange);
    server->Range().SetDate1(kSpringDay - 3);
    server->Range().SetDate2(kSpringDay + 3);
    bool reading = false;
    server->OnNotify = [&](THistEventServer&, int kind) {
        reading = reading || kind == static_cast<int>(ArchiveRequestKind::PointValues);
    };
    Start();
    ASSERT_TRUE(RunUntil([&] { return reading; }));
    server.Reset();
    CallbackQueue::Main()->RunPending();
    SUCCEED();
}

// The event grid of an archive viewer over the real archive: what it shows while the user pages, when the server
// goes away and when the viewer closes.
class ArchiveGrid : public ArchiveEvents, public UiTestBed {
protected:
    ArchiveGrid() {
        grid->SetEventServer(server.Get());
        grid->SetBounds({0, 0, 1000, 160});
        window = &Show(*grid);
    }

    std::vector<std::string> Shown(std::string_view picture) {
        grid->Invalidate();
        ProcessEvents();
        SavePicture(Screenshot(*window), picture);
        std::vector<std::string> messages;
        for (int row = 0; row < grid->Rows().Count(); ++row) messages.push_back(grid->GetCellText({3, row}));
        return messages;
    }

    Owned<TEventGrid> grid = NewOwned<TEventGrid>();
    QWidget* window = nullptr;
};

TEST_F(ArchiveGrid, ShowsTheArchivedDaysAsThePagesTurnAndAnErrorWhenTheServerGoes) {
    std::vector<StoredEvent> events;
    for (int day = 0; day < 4; ++day) {
        events.push_back({kSpringDay + day + 9 * kHour, level, 0, 1, 7});
        events.push_back({kSpringDay + day + 10 * kHour, level, 999, 2, 7});
    }
    Store(events, kSpringDay);
    ShowLocalDay(kSpringDay);
    Start();
    ASSERT_TRUE(Loaded());
    // Newest first, in the project's zone (UTC+3 after the change): 10:00 UTC is 13:00.
    EXPECT_EQ(Shown("archive_grid_first_day"), (std::vector<std::string>{"10", "9"}));
    EXPECT_THAT(grid->GetCellText({0, 0}), testing::HasSubstr("13:00:00"));
    EXPECT_EQ(grid->GetCellText({4, 0}), "plc");
    EXPECT_EQ(grid->GetCellText({5, 0}), "level");
    EXPECT_EQ(grid->GetCellText({10, 0}), "(Пользователь удален)"_cp);

    server->idle = false;
    for (int i = 0; i < 3; ++i) server->NextPeriod();
    server->PriorPeriod();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(Shown("archive_grid_after_paging"), (std::vector<std::string>{"58", "57"}));

    service.Kill();
    server->idle = false;
    server->NextPeriod();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(server->LoadState(), EventLoadState::Failed);
    EXPECT_THAT(server->errors, testing::Not(testing::IsEmpty()));
    EXPECT_THAT(Shown("archive_grid_server_gone"), testing::IsEmpty());

    // The viewer closes: its grid lets go of the server that goes with it.
    server.Reset();
    EXPECT_EQ(grid->EventServer(), nullptr);
    EXPECT_EQ(grid->Rows().Count(), 0);
}

TEST(ArchiveEventServer, IsConfiguredByItsArchiveAndNode) {
    const Owned<THistEventServer> server = NewOwned<THistEventServer>();
    EXPECT_FALSE(server->IsConfigured());
    EXPECT_EQ(server->GetNodeIndex(0), 0);
    EXPECT_EQ(server->GetNodeIndex(7), -1);
    server->SetSource([](ArchiveSource& source) {
        source.archiveGuid = "{X}";
        source.nodeId = 2;
    });
    EXPECT_TRUE(server->IsConfigured());
}

}  // namespace
}  // namespace velmora
