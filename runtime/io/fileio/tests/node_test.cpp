// fileio on a running node with the queue manager: a CSV file is deleted and its rows reach the point with their times.
#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/queues/link_queues.h"
#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/log_capture.h"
#include "tests/support/node/test_node.h"
#include "tests/support/sandbox.h"

namespace velmora::file {
namespace {

namespace fs = std::filesystem;

constexpr int kFileInput = 20;
constexpr int kQueueBroker = 2;

TEST(FileIo, RowsOfADeletedFileReachHistoryWithTheirTimes) {
    const ScratchFolder scratch;
    const fs::path& folder = scratch.Path();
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

// Keeps the HISTORY queue full, refilling it as soon as the broker has taken packets out, until it is dropped. Packets
// of a header alone fill the common buffer within a few puts, and once it is full it refuses every small packet.
class QueueFiller {
public:
    explicit QueueFiller(TestNode& node) {
        EXPECT_GE(LinkOpenHistoryQueue(node.Shm(), kHistoryQueueVersion, queue_), 0);
        thread_ = std::jthread{[this](std::stop_token stop) {
            std::vector<std::byte> least(sizeof(LinkPacketHeader));
            const LinkPacketHeader header{.length = static_cast<std::int32_t>(least.size())};
            while (!stop.stop_requested()) {
                std::memcpy(least.data(), &header, sizeof header);
                if (LinkPutHistoryPacket(queue_, least, LinkPutMode::KeepOldest) >= 0) continue;
                refused_ = true;
                std::this_thread::yield();
            }
        }};
        EXPECT_TRUE(WaitUntil([&] { return refused_.load(); }));
    }
    ~QueueFiller() {
        thread_ = {};
        LinkCloseHistoryQueue(queue_);
    }

private:
    const LogCapture quiet_{kLogFatal};  // the queue's own trace of every attempt
    LinkQueue queue_;
    std::atomic<bool> refused_ = false;
    std::jthread thread_;
};

TEST(FileIo, RowsWaitForAQueueThatIsFullAtFirst) {
    const ScratchFolder scratch;
    const fs::path& folder = scratch.Path();
    NodeConfig config;
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kFileInput, TaskGroup::Input);
    const DeviceRow directory{70, (folder / "*.csv").string(),
                              "ScanDelay=100\r\nTimeSource=3\r\nTimeParam=1\r\nHeaderRows=0\r\nTZ=UTC0"};
    DeviceRecord& column = config.AddChain({directory, {kHwParameter, 2}});
    column.ioType = IoType::Input;
    PointRecord& level = config.AddInput("Level", TBasicType::Lreal, column);
    level.flags.Set(PointFlags::History);
    TestNode node{config};
    double last = 0;
    {
        const QueueFiller filler{node};
        // The broker empties the queue each turn, so a packet may slip in before the filler has refilled it: write
        // files, each with values of its own, until the task has been refused one.
        bool refused = false;
        for (int file = 0; file < 10 && !refused; ++file) {
            last = 3.5 + file;
            std::ofstream{folder / "rows.csv"} << "01/12/2026 10:00:00;" << 1.5 + file << "\n01/12/2026 10:02:00;"
                                               << last << "\n";
            ASSERT_TRUE(WaitUntil([&] { return !fs::exists(folder / "rows.csv"); })) << node.Journal();
            ASSERT_TRUE(WaitUntil([&] {
                refused = node.Journal().find("to the HISTORY queue") != std::string::npos;
                return refused || node.Value(level) == last;
            })) << node.Journal();
        }
        EXPECT_TRUE(refused) << "refused while full";
    }
    EXPECT_TRUE(node.WaitForValue(level, last)) << "kept and offered again: " << node.Journal();
    const double expected = DtEncodeDateTime({.year = 2026, .month = 12, .day = 1, .hour = 10, .minute = 2});
    EXPECT_NEAR(node.Point(level).time, expected, 1e-6);
    EXPECT_EQ(node.Stop(), 0);
}

}  // namespace
}  // namespace velmora::file
