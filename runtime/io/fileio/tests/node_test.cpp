// fileio on a running node with the queue manager: a CSV file is deleted and its rows reach the point with their times.
#include <gmock/gmock.h>

#include <fstream>

#include "runtime/core/time/date_time.h"
#include "runtime/core/time/time_zone.h"
#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/node/test_node.h"

namespace velmora::file {
namespace {

namespace fs = std::filesystem;

constexpr int kFileInput = 20;
constexpr int kQueueBroker = 2;

TEST(FileIo, RowsOfADeletedFileReachHistoryWithTheirTimes) {
    const fs::path folder = fs::path{testing::TempDir()} / "fileio";
    fs::remove_all(folder);
    fs::create_directories(folder);
    NodeConfig config;
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kFileInput, TaskGroup::Input);
    const DeviceRow directory{70, (folder / "*.csv").string(),
                              "ScanDelay=100\r\nTimeSource=3\r\nTimeParam=1\r\nHeaderRows=1\r\nTZ=UTC0"};
    DeviceRecord& column = config.AddChain({directory, {kHwParameter, 2}});
    column.ioType = IoType::Input;
    PointRecord& level = config.AddInput("Level", TBasicType::Lreal, column);
    level.flags.Set(PointFlags::History);
    const PointRecord& up = config.AddDiagnostic("Up", config.Get<DeviceRecord>(column.parentNo));
    TestNode node{config};
    EXPECT_TRUE(node.WaitForValue(up, 1)) << node.Journal();

    std::ofstream{folder / "part.tmp"} << "time;level\n";
    {
        std::ofstream file{folder / "rows.csv"};
        file << "time;level\n01/12/2026 10:00:00;1.5\n01/12/2026 10:01:00;2.5\n01/12/2026 10:02:00;3.5\n";
    }
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folder / "rows.csv"); })) << node.Journal();
    EXPECT_TRUE(node.WaitForValue(level, 3.5)) << node.Journal();
    const double expected = DtEncodeDateTime({.year = 2026, .month = 12, .day = 1, .hour = 10, .minute = 2});
    EXPECT_NEAR(node.Point(level).time, expected, 1e-6) << "the time of the last row";
    EXPECT_TRUE(fs::exists(folder / "part.tmp")) << "not of the mask";
    EXPECT_EQ(node.Stop(), 0);
}

}  // namespace
}  // namespace velmora::file
