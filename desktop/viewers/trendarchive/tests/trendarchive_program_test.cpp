// trendarchive as the workbench starts it, against the real project server and its archive, under Xvfb: one window
// on the archive, which asks for its first point, and the same window after a restart with and without the line.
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

}  // namespace
}  // namespace velmora
