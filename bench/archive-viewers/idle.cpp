// A trend window and an event window open on an archive of the real project server, under Xvfb, left alone: the
// share of a core that each program takes while nothing happens.
#include <cmath>
#include <sstream>
#include <string_view>
#include <thread>

#include "bench/archive-viewers/figures.h"
#include "bench/support/process_time.h"
#include "core/time/date_time.h"
#include "desktop/viewers/common/tests/workbench_line.h"
#include "platform/firebird/engine.h"
#include "platform/firebird/statement.h"
#include "platform/os/cp1251.h"
#include "platform/os/io/socket.h"
#include "server/interfaces/socket_settings.h"
#include "server/sql/day_tables.h"
#include "tests/support/project/test_project.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace velmora::bench {
namespace {

constexpr std::chrono::seconds kSettling{3};
constexpr std::chrono::seconds kWatched{10};
constexpr int kEvents = 1000;

std::vector<std::string> Windows(const std::string& pattern) {
    std::istringstream found{XServer::Xdotool({"search", "--onlyvisible", "--name", pattern}).output};
    std::vector<std::string> ids;
    for (std::string id; std::getline(found, id);) ids.push_back(id);
    return ids;
}

void FillArchive(const BuiltArchive& archive, std::int32_t node, std::int32_t point) {
    PrepareEngine();
    const double today = std::floor(DtGetUtcTime());
    SqlConnection database{{.database = archive.databaseName}};
    SqlTransaction transaction{database, TransactionMode::ReadWrite};
    CreateDayTable(transaction, kEventHistory, today);
    CreateDayTable(transaction, kPointHistory, today);
    transaction.Commit();
    transaction.Start();
    SqlStatement events{transaction, "INSERT INTO " + DayTableName(kEventHistory, today) +
                                         " (IDNO, NODE_ID, EVENT_ID, TIME_STAMP, CHANGE_MASK, EVENT_STATE, SEVERITY, "
                                         "MSG_TEXT, CONDITION_TYPE, POINT_ID, ACK_COOKIE, ACK_USER_ID) "
                                         "VALUES (0, ?, 1, ?, 1, 3, 800, 'event', 4, ?, 0, 0)"};
    SqlStatement values{transaction, "INSERT INTO " + DayTableName(kPointHistory, today) +
                                         " (IDNO, POINT_ID, TIME_STAMP, STATUS, N_VALUE) VALUES (0, ?, ?, 0, ?)"};
    for (int i = 0; i < kEvents; ++i) {
        const double time = today + (i + 0.5) / kEvents;
        events.Execute({node, time, point});
        values.Execute({point, time, i % 100});
    }
    transaction.Commit();
}

constexpr std::string_view kEventFigure = "an event window of 1,000 events left alone: share of a core";
constexpr std::string_view kTrendFigure = "a trend window of one point left alone: share of a core";

// A figure that cannot be taken is a miss: each figure not yet taken is reported with what did not come.
template <class Condition>
bool Reached(Report& report, Condition condition, const char* what, std::vector<std::string_view> figures) {
    if (WaitUntil(condition)) return true;
    for (const std::string_view figure : figures) report.NotMeasured(figure, std::string{what} + " did not come");
    return false;
}

double IdleShare(const ChildProcess& program) {
    std::this_thread::sleep_for(kSettling);
    const Seconds before = CpuTime(program.Id());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWatched);
    const Seconds used = CpuTime(program.Id()) - before;
    const Seconds watched = std::chrono::steady_clock::now() - start;
    return 100 * used / watched;
}

}  // namespace

void MeasureIdleWindows(Report& report) {
    if (const std::string why = XServer::Start("1024x768x24"); !why.empty()) {
        report.NotMeasured(kEventFigure, why);
        report.NotMeasured(kTrendFigure, why);
        return;
    }
    const ChildProcess service{{"projecthubsvc"}};
    const auto listens = [] {
        return StreamSocket{}.Connect({kLoopbackAddress, kDefaultSocketServerPort}, {kPatience}) == IoStatus::Ok;
    };
    if (!Reached(report, listens, "the project server", {kEventFigure, kTrendFigure})) return;
    ProjectBuilder project{FreshProject()};
    const std::int32_t node = project.AddNode("plc");
    const BuiltArchive archive = project.AddArchive(node, "history");
    const std::int32_t point = project.AddPoint("level", {{"NODE_ID", node}, {"EU_MAX", 100}});
    FillArchive(archive, node, point);
    const auto line = [&](std::string_view program) {
        const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        return WorkbenchLine(bin / "bin" / program, project, node, archive);
    };
    const std::string title = "^" + ToUtf8(project.Name()) + " - history - ";
    const ChildOptions onXvfb{.environment = {"QT_QPA_PLATFORM=xcb"}};

    const ChildProcess events{line("eventarchive"), onXvfb};
    if (!Reached(report, [&] { return Windows(title).size() == 1; }, "the event window", {kEventFigure, kTrendFigure}))
        return;
    report.AtMost(kEventFigure, IdleShare(events), 1, "%");
    events.Stop();

    // The trend's first point is chosen in the chooser that a new window shows: its field takes the keys, where the
    // point's name is typed and taken by Enter.
    const ChildProcess trends{line("trendarchive"), onXvfb};
    const std::string chooserTitle = "^" + ToUtf8("Выбор точки"_cp) + "$";
    std::vector<std::string> chooser;
    if (!Reached(report, [&] { return (chooser = Windows(chooserTitle)).size() == 1; }, "the point chooser",
                 {kTrendFigure}))
        return;
    XServer::Xdotool({"windowfocus", "--sync", chooser.front(), "type", "--delay", "30", "level"});
    XServer::Xdotool({"windowfocus", "--sync", chooser.front(), "key", "Return"});
    XServer::Xdotool({"keyup", "Return"});  // the chooser may close before xdotool lets the key go
    if (!Reached(report, [&] { return Windows(chooserTitle).empty(); }, "the chosen point", {kTrendFigure})) return;
    report.AtMost(kTrendFigure, IdleShare(trends), 1, "%");
    trends.Stop();
    XServer::Stop();
}

}  // namespace velmora::bench
