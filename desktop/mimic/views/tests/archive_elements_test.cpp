// The archive trend and the archive event grid on a scheme, reading a real archive database through the project
// server. The host answers where the archive lies as the operator station would, from runtime records.
#include <gmock/gmock.h>

#include <cmath>
#include <numeric>

#include "core/records/node.h"
#include "core/records/point.h"
#include "core/records/project.h"
#include "core/records/root_segment.h"
#include "desktop/common/client/tests/running_service.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/mimic/views/hist_event_grid.h"
#include "desktop/mimic/views/hist_trend.h"
#include "desktop/mimic/views/view_classes.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "server/sql/day_tables.h"
#include "tests/support/mimic/mimic_host.h"
#include "tests/support/sandbox.h"

using namespace velmora;
using testing::ElementsAre;

namespace {

constexpr double kHour = 1.0 / 24;
constexpr double kDay = 45011;  // 2023-03-26
constexpr std::int32_t kArchiveId = 5;
constexpr std::int32_t kArchiveRow = 3;
constexpr std::int32_t kNodeRow = 2;
constexpr std::int32_t kLevelRow = 7;
// Unreachable from a test's network, which has loopback only.
constexpr std::string_view kDeadServer = "10.255.255.1";

template <class Record>
std::string RecordText(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

class ArchiveElements : public testing::Test, public UiTestBed {
protected:
    ArchiveElements() {
        RegisterViewClasses();
        // Outside a network of its own the dead address might be routed, and only time out.
        if (!SandboxIsIsolated()) servers = "127.0.0.1";
        project.Update("CFG_TIME_ZONE", {}, {{"POSIX_TZ", std::string{"UTC0"}}});
        Answer(host.Scheme());
    }

    // The station's answers: the node's entry, one archive, its node and the level point.
    void Answer(TScheme& scheme) {
        scheme.SetUnitName("Unit1");
        const auto hostAnswer = scheme.OnRuntimeRequest;
        scheme.OnRuntimeRequest = [this, hostAnswer](TCustomScheme& sender, TRuntimeRequest& request) {
            using enum TRuntimeRequestCode;
            switch (request.code) {
                case RT_GET_ADMIN_ENTRY: {
                    auto entry = std::make_unique<RootEntry>();
                    entry->projectServers = servers;
                    entry->projectGuid = project.Guid();
                    entry->projectName = "plant";
                    request.As<RtGetRow>().bytes = RecordText(*entry);
                    return true;
                }
                case RT_FIND_ARCHIVE_BY_ID: {
                    auto& find = request.As<RtFindArchiveById>();
                    if (find.archiveId != kArchiveId) return false;
                    find.archiveRow = kArchiveRow;
                    return true;
                }
                case RT_GET_ARCHIVE_ROW: {
                    auto& row = request.As<RtGetRow>();
                    if (row.row != kArchiveRow) return false;
                    ArchiveRecord archiveRow{.archiveNo = kArchiveRow, .archiveId = kArchiveId, .nodeNo = kNodeRow};
                    archiveRow.archiveGuid = archive.guid;
                    row.bytes = RecordText(archiveRow);
                    return true;
                }
                case RT_GET_NODE_ROW: {
                    auto& row = request.As<RtGetRow>();
                    if (row.row != kNodeRow) return false;
                    row.bytes = RecordText(NodeRecord{.nodeNo = kNodeRow, .nodeId = node});
                    return true;
                }
                case RT_FIND_POINT_BY_ID: {
                    auto& find = request.As<RtFindPointById>();
                    if (find.pointId != level) return false;
                    find.pointNumber = kLevelRow;
                    return true;
                }
                case RT_GET_POINT_ROW: {
                    auto& row = request.As<RtGetRow>();
                    if (row.row != kLevelRow) return false;
                    PointRecord point{.pointNo = kLevelRow, .pointId = level, .euMin = 0, .euMax = 50};
                    point.pointName = "level";
                    point.euUnits = "m";
                    row.bytes = RecordText(point);
                    return true;
                }
                default: return hostAnswer(sender, request);
            }
        };
    }

    // Hourly values from `fromHour` to `toHour` after the midnight of `day`, each its hour.
    void StoreValues(double day, int fromHour, int toHour) {
        Store(kPointHistory, day, fromHour, toHour,
              [&](SqlTransaction& transaction, const std::string& table, double time, int hour) {
                  ExecuteSql(
                      transaction,
                      Format("INSERT INTO %s (IDNO, POINT_ID, TIME_STAMP, STATUS, N_VALUE) VALUES (0, ?, ?, 0, ?)",
                             table),
                      {level, time, static_cast<double>(hour)});
              });
    }

    // Alarms whose messages are their hours.
    void StoreEvents(double day, int fromHour, int toHour) {
        Store(kEventHistory, day, fromHour, toHour,
              [&](SqlTransaction& transaction, const std::string& table, double time, int hour) {
                  ExecuteSql(transaction,
                             Format("INSERT INTO %s (IDNO, NODE_ID, EVENT_ID, TIME_STAMP, CHANGE_MASK, EVENT_STATE, "
                                    "SEVERITY, MSG_TEXT, CONDITION_TYPE, POINT_ID, ACK_COOKIE, ACK_USER_ID) "
                                    "VALUES (0, ?, 1, ?, 1, 3, 800, ?, 4, ?, 0, 0)",
                                    table),
                             {node, time, std::to_string(hour), level});
              });
    }

    template <class Insert>
    void Store(auto kind, double day, int fromHour, int toHour, Insert insert) {
        PrepareEngine();
        SqlConnection database{{.database = archive.databaseName}};
        for (int hour = fromHour; hour <= toHour; ++hour) {
            const double time = day + hour * kHour;
            const std::string table = DayTableName(kind, time);
            SqlTransaction transaction{database, TransactionMode::ReadWrite};
            if (!RelationExists(transaction, table)) {
                CreateDayTable(transaction, kind, time);
                transaction.Commit();
                transaction.Start();
            }
            insert(transaction, table, time, hour);
            transaction.Commit();
        }
    }

    static void ShowDay(TDateRange& range, double day) {
        range.SetRangeType(TRangeType::rtOneDay);
        range.SetDate0(day);
    }

    std::vector<std::string> ErrorLines() const { return host.JournalAt(kLogRuntimeError); }

    RunningService service;
    ProjectBuilder project{FreshProject()};
    const std::int32_t node = project.AddNode("plc");
    const BuiltArchive archive = project.AddArchive(node, "history");
    const std::int32_t level = project.AddPoint("level", {{"NODE_ID", node}, {"EU_UNITS", "m"}});
    std::string servers = std::string{kDeadServer} + ", 127.0.0.1";
    MimicHost host;
};

// Plays the main loop until the trend's server has read every channel and has nothing more queued.
[[nodiscard]] bool TrendLoaded(TMsHistTrend& trend, bool& idle) {
    return RunUntil([&] {
        if (!idle) return false;
        for (int i = 0; i < trend.Server().ChannelCount(); ++i) {
            if (trend.Server().GetChannel(i).LoadState() == TrendLoadState::Loading) return false;
        }
        return true;
    });
}

std::vector<double> ValuesOf(const TTrendServerChannel& channel) {
    std::vector<double> values;
    for (int i = 0; i < channel.Count(); ++i) values.push_back(channel.GetSample(i).Value);
    return values;
}

}  // namespace

TEST_F(ArchiveElements, ATrendLoadsTheStoredPeriodOfItsArchiveTryingTheNodesServersInTurn) {
    StoreValues(kDay, 0, 30);
    {
        TMsHistTrend& trend = *New<TMsHistTrend>(&host.Scheme());
        trend.SetName("HistTrend1");
        trend.SetParent(&host.Scheme());
        trend.SetOrigRect({0, 0, 720, 300});
        trend.SetArchiveId(kArchiveId);
        ShowDay(trend.DateRange(), kDay);
        trend.Channels().SetChannelCount(2);
        trend.Channels()[0].SetPoint(level);
        trend.Channels()[1].SetPoint(level + 100);  // a point the project does not know
    }
    const std::string text = SchemeToText(host.Scheme());
    EXPECT_THAT(text, testing::HasSubstr("DateRange.RangeType = rtOneDay"));
    TScheme& scheme = host.Load(text);
    EXPECT_EQ(SchemeToText(scheme), text);
    Answer(scheme);
    auto& trend = *dynamic_cast<TMsHistTrend*>(scheme.FindComponent("HistTrend1"));
    bool idle = false;
    trend.Server().OnBeforeRequest = [&](TObject&, int kind) { idle = kind == 0; };
    host.Prepare();
    ASSERT_TRUE(TrendLoaded(trend, idle));

    EXPECT_THAT(ErrorLines(), testing::IsEmpty());
    ASSERT_EQ(trend.Channels().Count(), 1);
    const TTrendServerChannel& channel = *trend.Channels()[0].ServerChannel();
    EXPECT_EQ(channel.PointName(), "level");
    EXPECT_EQ(channel.EuUnits(), "m");
    std::vector<double> hours(24);
    std::iota(hours.begin(), hours.end(), 0.0);
    EXPECT_EQ(ValuesOf(channel), hours);
    EXPECT_NEAR(trend.Server().StartTime(), kDay, 1e-9);
    EXPECT_EQ(trend.Server().Source().serverName, "127.0.0.1");
    EXPECT_TRUE(trend.Server().IsConfigured());

    // A fresh archive has no cursor yet: paging works, the ends are unknown.
    auto& toolbar = *static_cast<TMsHistTrendToolbar*>(trend.Toolbar());
    toolbar.UpdateActions();
    std::map<std::string, bool> enabled;
    for (int i = 0; i < toolbar.ItemCount(); ++i) enabled[toolbar.State(i).hint] = toolbar.State(i).enabled;
    EXPECT_TRUE(enabled["Назад"_cp]);
    EXPECT_TRUE(enabled["Вперед"_cp]);
    EXPECT_TRUE(enabled["Обновить"_cp]);
    EXPECT_FALSE(enabled["В начало архива"_cp]);
    EXPECT_FALSE(enabled["В конец архива"_cp]);
    SavePicture(RenderControl(trend), "archive_trend");
    for (int i = 0; i < toolbar.ItemCount(); ++i) {
        if (toolbar.State(i).hint == "Заблокировать обновление тренда"_cp) {
            EXPECT_FALSE(toolbar.State(i).visible);
        }
    }

    // The next day through the tool bar.
    idle = false;
    for (int i = 0; i < toolbar.ItemCount(); ++i) {
        if (toolbar.State(i).hint == "Вперед"_cp) toolbar.Activate(i);
    }
    ASSERT_TRUE(TrendLoaded(trend, idle));
    EXPECT_THAT(ValuesOf(*trend.Channels()[0].ServerChannel()), ElementsAre(24, 25, 26, 27, 28, 29, 30));
    // Paging on before a load has ended cancels it, which is nobody's error.
    idle = false;
    for (int i = 0; i < 3; ++i) trend.Server().NextPeriod();
    trend.Server().PriorPeriod();
    trend.Server().PriorPeriod();
    trend.Server().PriorPeriod();
    ASSERT_TRUE(TrendLoaded(trend, idle));
    EXPECT_THAT(ErrorLines(), testing::IsEmpty());
    EXPECT_EQ(trend.DateRange().StartTime(), kDay + 1);

    // The operator's period comes back from the state file.
    TMemIniFile state;
    trend.SaveState(state, "HistTrend1");
    ShowDay(trend.DateRange(), kDay - 10);
    trend.LoadState(state, "HistTrend1");
    EXPECT_EQ(trend.DateRange().StartTime(), kDay + 1);
}

TEST_F(ArchiveElements, AnArchiveTheProjectLacksLeavesTheTrendUnconfiguredAndALoadErrorIsJournalledOnce) {
    TMsHistTrend& trend = *New<TMsHistTrend>(&host.Scheme());
    trend.SetName("HistTrend1");
    trend.SetParent(&host.Scheme());
    trend.SetArchiveId(kArchiveId + 1);
    trend.Channels().SetChannelCount(1);
    trend.Channels()[0].SetPoint(level);
    bool idle = false;
    trend.Server().OnBeforeRequest = [&](TObject&, int kind) { idle = kind == 0; };
    host.Prepare();
    ASSERT_TRUE(TrendLoaded(trend, idle));
    EXPECT_FALSE(trend.Server().IsConfigured());
    auto& toolbar = *trend.Toolbar();
    toolbar.UpdateActions();
    for (int i = 0; i < toolbar.ItemCount(); ++i) {
        if (toolbar.State(i).hint == "Назад"_cp) {
            EXPECT_FALSE(toolbar.State(i).enabled);
        }
    }

    // Every server of the list gone: the last failure is told, with the element's path.
    SKIP_UNLESS_ISOLATED();
    servers = kDeadServer;
    trend.SetArchiveId(kArchiveId);
    idle = false;
    host.Prepare();
    ASSERT_TRUE(TrendLoaded(trend, idle));
    ASSERT_FALSE(ErrorLines().empty());
    EXPECT_THAT(ErrorLines().front(), testing::StartsWith("Unit1.HistTrend1.: Ошибка загрузки архива. "_cp));
}

TEST_F(ArchiveElements, AnEventGridLoadsThePeriodItsSettingsRestore) {
    StoreEvents(kDay, 0, 47);
    TMsHistEventGrid& grid = *New<TMsHistEventGrid>(&host.Scheme());
    grid.SetName("HistEventGrid1");
    grid.SetParent(&host.Scheme());
    grid.SetArchiveId(kArchiveId);
    EXPECT_EQ(grid.Columns().Count(), 16);
    TMemIniFile state{"[HistEventGrid1]\nDateRange=1\n"};
    state.WriteString("HistEventGrid1", "Date1", "27.03.2023 06:00:00");
    state.WriteString("HistEventGrid1", "Date2", "27.03.2023 09:00:00");
    grid.LoadState(state, "HistEventGrid1");
    bool idle = false;
    grid.Server().OnState = [&](THistEventServer&, int kind) { idle = kind == 0; };
    host.Prepare();
    ASSERT_TRUE(RunUntil([&] { return idle; }));
    EXPECT_THAT(ErrorLines(), testing::IsEmpty());
    std::vector<int> shown;
    for (int row = 0; row < grid.Rows().Count(); ++row) shown.push_back(std::stoi(grid.Entry(row)->Record.text.Str()));
    EXPECT_THAT(shown, ElementsAre(32, 31, 30));
    EXPECT_EQ(grid.Server().Source().serverName, "127.0.0.1");
    SavePicture(RenderControl(grid), "archive_event_grid");

    // Configured, with the archive's ends not yet known.
    auto& toolbar = *grid.Toolbar();
    toolbar.UpdateActions();
    std::map<std::string, bool> enabled;
    for (int i = 0; i < toolbar.ItemCount(); ++i) enabled[toolbar.State(i).hint] = toolbar.State(i).enabled;
    EXPECT_TRUE(enabled["Фильтр тревог"_cp]);
    EXPECT_TRUE(enabled["Назад"_cp]);
    EXPECT_FALSE(enabled["В конец архива"_cp]);

    TMemIniFile saved;
    grid.SaveState(saved, "HistEventGrid1");
    EXPECT_EQ(saved.ReadInteger("HistEventGrid1", "DateRange", -1), 1);
    EXPECT_TRUE(saved.ValueExists("HistEventGrid1", "ColumnLayout"));
}
