// eventarchive as the workbench starts it, against the real project server and its archive, under Xvfb with real
// keys: the window lists the day's events, and Ctrl+S writes them, one line an event, in the format of the name.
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

constexpr double kHour = 1.0 / 24;
constexpr int kEvents = 24;

class EventArchiveProgram : public testing::Test {
protected:
    static void SetUpTestSuite() { skip_ = XServer::Start("1024x768x24"); }
    static void TearDownTestSuite() { XServer::Stop(); }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        project.Update("CFG_TIME_ZONE", {}, {{"POSIX_TZ", std::string{"UTC0"}}});
        PrepareEngine();
        SqlConnection database{{.database = archive.databaseName}};
        for (int hour = 0; hour < kEvents; ++hour) {
            const double time = today_ + (hour + 0.5) * kHour;
            InsertArchiveRow(database, kEventHistory, time,
                             "(IDNO, NODE_ID, EVENT_ID, TIME_STAMP, CHANGE_MASK, EVENT_STATE, SEVERITY, MSG_TEXT, "
                             "CONDITION_TYPE, POINT_ID, ACK_COOKIE, ACK_USER_ID) "
                             "VALUES (0, ?, 1, ?, 1, 3, 800, ?, 4, ?, 0, 0)",
                             {node, time, "event " + std::to_string(hour), level});
        }
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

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

    static std::vector<std::string> Windows(const std::string& pattern) {
        std::istringstream found{XServer::Xdotool({"search", "--onlyvisible", "--name", pattern}).output};
        std::vector<std::string> ids;
        for (std::string id; std::getline(found, id);) ids.push_back(id);
        return ids;
    }

    RunningService service;
    ProjectBuilder project{FreshProject()};
    const std::int32_t node = project.AddNode("plc");
    const BuiltArchive archive = project.AddArchive(node, "history");
    const std::int32_t level = project.AddPoint("level", {{"NODE_ID", node}});
    const double today_ = std::floor(DtGetUtcTime());
    const std::filesystem::path program_ =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "eventarchive";
    const std::filesystem::path folder_ = std::filesystem::path{testing::TempDir()} / "eventarchive";

private:
    static inline std::string skip_;
};

TEST_F(EventArchiveProgram, TheDaysEventsAreListedAndSavedOneLineEach) {
    const ChildProcess viewer{Switches(), {.environment = {"QT_QPA_PLATFORM=xcb"}}};
    std::vector<std::string> found;
    const std::string title = "^" + ToUtf8(project.Name()) + " - history - ";
    ASSERT_TRUE(WaitUntil([&] { return (found = Windows(title)).size() == 1; })) << viewer.Errors();
    const std::filesystem::path csv = folder_ / "e.csv";
    // The save dialog takes the typed name; the events may still be loading at the first try.
    ASSERT_TRUE(WaitUntil([&] {
        std::filesystem::remove(csv);
        XServer::Xdotool({"windowfocus", "--sync", found.front(), "key", "ctrl+s", "sleep", "1", "type", "--delay",
                          "10", csv.string()});
        XServer::Xdotool({"key", "Return"});
        if (!WaitUntil([&] { return std::filesystem::exists(csv); })) return false;
        std::ifstream in{csv};
        int lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines == kEvents + 1;
    })) << viewer.Errors();
    EXPECT_EQ(viewer.Stop(), 0) << viewer.Errors();
}

}  // namespace
}  // namespace velmora
