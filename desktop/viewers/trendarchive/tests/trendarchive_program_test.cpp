// trendarchive as the workbench starts it, against the real project server and its archive, under Xvfb: one window
// on the archive, which asks for its first point, and the same window after a restart with and without the line; two
// points chosen in it and saved from its table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/common/client/tests/archive_rows.h"
#include "desktop/common/client/tests/running_service.h"
#include "platform/firebird/engine.h"
#include "platform/os/cp1251.h"
#include "runtime/core/time/date_time.h"
#include "server/sql/day_tables.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"

namespace velmora {
namespace {

constexpr double kMinute = 1.0 / 1440;

// The rows of a saved table as Python's csv module reads them.
std::vector<std::vector<std::string>> ReadCsv(const std::filesystem::path& file) {
    const ProgramResult read = RunProgram({"python3", "-c",
                                           "import csv, sys\n"
                                           "for row in csv.reader(open(sys.argv[1], newline='', encoding='cp1251')):\n"
                                           "    print('\\x1f'.join(row))\n",
                                           file.string()});
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines{read.output};
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream cells{line + '\x1f'};
        for (std::string cell; std::getline(cells, cell, '\x1f');) row.push_back(cell);
    }
    return rows;
}

class TrendArchiveProgram : public testing::Test {
protected:
    static void SetUpTestSuite() { skip_ = XServer::Start("1024x768x24"); }
    static void TearDownTestSuite() { XServer::Stop(); }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        project.Update("CFG_TIME_ZONE", {}, {{"POSIX_TZ", std::string{"UTC0"}}});
        PrepareEngine();
        SqlConnection database{{.database = archive.databaseName}};
        const auto store = [&](std::int32_t point, double time, double value) {
            InsertArchiveRow(database, kPointHistory, time,
                             "(IDNO, POINT_ID, TIME_STAMP, STATUS, N_VALUE) VALUES (0, ?, ?, 0, ?)",
                             {point, time, value});
        };
        store(level, ten_, 1.5);
        store(level, ten_ + 5 * kMinute, 2.5);
        store(flow, ten_ + 5 * kMinute, 20);
        store(flow, ten_ + 10 * kMinute, 30);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    // As the workbench writes them; the empty values are the switch's name alone.
    std::vector<std::string> Switches() const {
        return {program_.string(),
                "/ServerName=",
                "/ProjectGUID=" + project.Guid(),
                "/ProjectName=" + ToUtf8(project.Name()),
                "/NodeId=" + std::to_string(node),
                "/NodeName=plc",
                "/NodeTcpA1=",
                "/ArchiveName=history",
                "/ArchiveGUID=" + archive.guid,
                "/DriverName=",
                "/DatabaseName=" + archive.databaseName,
                "/Params="};
    }

    ChildProcess Start(std::vector<std::string> words) const {
        return ChildProcess{words, {.environment = {"QT_QPA_PLATFORM=xcb"}}};
    }

    static std::vector<std::string> Windows(const std::string& pattern) {
        std::istringstream found{XServer::Xdotool({"search", "--onlyvisible", "--name", pattern}).output};
        std::vector<std::string> ids;
        for (std::string id; std::getline(found, id);) ids.push_back(id);
        return ids;
    }

    std::string ArchiveWindow() const {
        const std::vector<std::string> found = Windows("^" + ToUtf8(project.Name()) + " - history - ");
        return found.size() == 1 ? found.front() : std::string{};
    }

    RunningService service;
    ProjectBuilder project{FreshProject()};
    const std::int32_t node = project.AddNode("plc");
    const BuiltArchive archive = project.AddArchive(node, "history");
    const std::int32_t level = project.AddPoint("level", {{"NODE_ID", node}, {"EU_MAX", 10}});
    const std::int32_t flow = project.AddPoint("zflow", {{"NODE_ID", node}, {"EU_MAX", 50}});
    const double ten_ = std::floor(DtGetUtcTime()) + 10.0 / 24;
    const std::filesystem::path program_ =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "trendarchive";
    const std::filesystem::path folder_ = std::filesystem::path{testing::TempDir()} / "trendarchive";

private:
    static inline std::string skip_;
};

TEST_F(TrendArchiveProgram, TheWorkbenchLineOpensOneWindowThatTheNextStartsBringBack) {
    for (const bool withSwitches : {true, false, true}) {
        const ChildProcess viewer = Start(withSwitches ? Switches() : std::vector<std::string>{program_.string()});
        std::string window;
        // Exactly one window on the archive; the empty values did not swallow the next switch.
        EXPECT_TRUE(WaitUntil([&] { return !(window = ArchiveWindow()).empty(); })) << viewer.Errors();
        // A new trend asks for its first point.
        const std::string chooser = "^" + ToUtf8("Выбор точки"_cp) + "$";
        EXPECT_TRUE(WaitUntil([&] { return !Windows(chooser).empty(); })) << viewer.Errors();
        EXPECT_EQ(viewer.Stop(), 0);
    }
}

TEST_F(TrendArchiveProgram, TwoChosenPointsMakeOneTableRowForEachSampleTime) {
    const ChildProcess viewer = Start(Switches());
    std::string window;
    ASSERT_TRUE(WaitUntil([&] { return !(window = ArchiveWindow()).empty(); })) << viewer.Errors();
    const std::string chooser = "^" + ToUtf8("Выбор точки"_cp) + "$";
    // The first chooser comes by itself, the second by Insert; the points are the tree's two items under the
    // project, 18 pixels a line below it, each chosen by a click and then OK.
    for (const int item : {1, 2}) {
        std::vector<std::string> found;
        if (item > 1) XServer::Xdotool({"windowfocus", "--sync", window, "key", "Insert"});
        ASSERT_TRUE(WaitUntil([&] { return (found = Windows(chooser)).size() == 1; })) << viewer.Errors();
        const std::vector<std::string> keys{
            "mousemove", "--window",    found.front(), "100", std::to_string(41 + 18 * item),
            "click",     "1",           "sleep",       "0.3", "mousemove",
            "--window",  found.front(), "239",         "417", "click",
            "1"};
        XServer::Xdotool(keys);
        ASSERT_TRUE(WaitUntil([&] { return Windows(chooser).empty(); })) << viewer.Errors();
    }
    XServer::Xdotool({"windowfocus", "--sync", window, "key", "ctrl+Tab"});
    const std::filesystem::path csv = folder_ / "t.csv";
    std::vector<std::vector<std::string>> rows;
    // The values may still be on their way at the first save.
    EXPECT_TRUE(WaitUntil([&] {
        std::filesystem::remove(csv);
        XServer::Xdotool(
            {"windowfocus", "--sync", window, "key", "ctrl+s", "sleep", "1", "type", "--delay", "10", csv.string()});
        XServer::Xdotool({"key", "Return"});
        if (!WaitUntil([&] { return std::filesystem::exists(csv); })) return false;
        rows = ReadCsv(csv);
        return rows.size() == 4;
    })) << viewer.Errors();
    // One row an instant: each channel's value where it has a sample at that time, and nothing where not.
    const std::vector<std::vector<std::string>> expected{{ToUtf8("Время изменения"_cp), "level", "zflow"},
                                                         {"10:00:00.000", "1.5", ""},
                                                         {"10:05:00.000", "2.5", "20"},
                                                         {"10:10:00.000", "", "30"}};
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows[0], expected[0]);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3U) << i;
        EXPECT_TRUE(rows[i][0].ends_with(" " + expected[i][0])) << rows[i][0];
        EXPECT_EQ(rows[i][1], expected[i][1]) << i;
        EXPECT_EQ(rows[i][2], expected[i][2]) << i;
    }
    EXPECT_EQ(viewer.Stop(), 0) << viewer.Errors();
}

}  // namespace
}  // namespace velmora
