// fileio on a running node: CSV files are deleted and their rows reach HISTORY with their times, through the queue
// manager or straight from a queue that the test holds.
#include <gmock/gmock.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "core/queues/link_packing.h"
#include "core/queues/link_queues.h"
#include "core/time/date_time.h"
#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/log_capture.h"
#include "tests/support/node/test_node.h"
#include "tests/support/sandbox.h"

namespace velmora::file {
namespace {

namespace fs = std::filesystem;

constexpr int kFileInput = 20;
constexpr int kQueueBroker = 2;
constexpr int kFolder = 70;
constexpr int kNetwork = 9;
constexpr std::size_t kLongestAddress = decltype(DeviceRecord::sIndex)::kMaxLength;
constexpr std::string_view kRowTimes = "ScanDelay=100\r\nTimeSource=3\r\nTimeParam=1\r\nHeaderRows=0\r\nTZ=UTC0";

// A folder with a point on its second column.
struct Folder {
    Folder(NodeConfig& config, const fs::path& path, std::string_view name) : path{path} {
        fs::create_directories(path);
        DeviceRecord& column = config.AddChain({{kFolder, (path / "*.csv").string(), kRowTimes}, {kHwParameter, 2}});
        column.ioType = IoType::Input;
        PointRecord& added = config.AddInput(name, TBasicType::Lreal, column);
        added.flags.Set(PointFlags::History);
        point = added.pointNo;
    }

    // Written aside and renamed, so that no scan sees half of it.
    void Drop(std::string_view rows) const {
        std::ofstream{path / "rows.part"} << rows;
        fs::rename(path / "rows.part", path / "rows.csv");
    }
    bool Taken() const {
        return WaitUntil([&] { return !fs::exists(path / "rows.csv"); });
    }

    fs::path path;
    int point = 0;
};

std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(FileIo, RowsOfADeletedFileReachHistoryWithTheirTimes) {
    const ScratchFolder scratch;
    const fs::path& folder = scratch.Path();
    NodeConfig config;
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kFileInput, TaskGroup::Input);
    const DeviceRow directory{kFolder, (folder / "*.csv").string(),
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

TEST(FileIo, FoldersWhosePathsDifferOnlyAtTheirEndAreTwo) {
    const ScratchFolder scratch;
    const std::size_t rest =
        kLongestAddress - scratch.Path().string().size() - std::string_view{"/d/1/*.csv"}.size() + 1;
    ASSERT_GT(rest, 64U);
    const std::string stem(rest, 'd');
    NodeConfig config;
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kFileInput, TaskGroup::Input);
    const Folder first{config, scratch.Path() / (stem + "/1"), "First"};
    const Folder second{config, scratch.Path() / (stem + "/2"), "Second"};
    ASSERT_EQ((second.path / "*.csv").string().size(), kLongestAddress);
    TestNode node{config};
    EXPECT_TRUE(node.WaitForJournal("SHM update: input points 2, diagnostic 0, files 2")) << node.Journal();

    first.Drop("01/12/2026 10:00:00;1\n");
    second.Drop("01/12/2026 10:00:00;2\n");
    EXPECT_TRUE(first.Taken() && second.Taken()) << node.Journal();
    EXPECT_TRUE(node.WaitForValue(first.point, 1));
    EXPECT_TRUE(node.WaitForValue(second.point, 2));
    EXPECT_EQ(node.Stop(), 0);
}

TEST(FileIo, AFaultyCellGivesTheLastImportedValueAndItsFaultStays) {
    const ScratchFolder scratch;
    NodeConfig config;
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kFileInput, TaskGroup::Input);
    const Folder folder{config, scratch.Path(), "Level"};
    TestNode node{config};

    folder.Drop("01/12/2026 10:00:00;1.5\n01/12/2026 10:01:00;none\n");
    ASSERT_TRUE(folder.Taken()) << node.Journal();
    ASSERT_TRUE(node.WaitForStatus(folder.point, PointStatus::IoError)) << node.Journal();
    EXPECT_DOUBLE_EQ(node.Value(folder.point), 1.5);
    node.WaitCycles(5);
    EXPECT_TRUE(node.Status(folder.point).Has(PointStatus::IoError)) << "the task writes no status of an input";

    node.Signal(kFileInput, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal(", param 2, value 1.5")) << node.Journal();
    EXPECT_EQ(node.Stop(), 0);
}

TEST(FileIo, TheInputsOfAKilledTaskAreNotLeftGood) {
    const ScratchFolder scratch;
    NodeConfig config;
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kFileInput, TaskGroup::Input);
    const Folder folder{config, scratch.Path(), "Level"};
    TestNode node{config};
    folder.Drop("01/12/2026 10:00:00;1.5\n");
    ASSERT_TRUE(folder.Taken()) << node.Journal();
    ASSERT_TRUE(node.WaitForValue(folder.point, 1.5)) << node.Journal();
    ASSERT_TRUE(node.IsGood(folder.point));

    ASSERT_EQ(kill(node.Task(kFileInput).processId, SIGKILL), 0);
    EXPECT_TRUE(node.WaitForStatus(folder.point, PointStatus::ConfigError)) << node.Journal();
    // The administrator journals the marks once it has made them: the status can be seen first.
    EXPECT_TRUE(node.WaitForJournal("has ended unexpectedly, 1 points it kept are marked CFG")) << node.Journal();
}

// The test holds the POINTS queue, so that the queue manager can pass the last rows on only after the task has
// stopped and marked its inputs.
TEST(FileIo, RowsPassedOnAfterTheTaskHasStoppedLeaveItsInputsMarked) {
    const ScratchFolder scratch;
    NodeConfig config;
    TaskRecord& broker = config.AddTask(kQueueBroker, TaskGroup::Link);
    broker.waitMode = TaskWaitMode::Soft;
    broker.waitTime = 50;  // ms; the cycle goes on without it
    config.AddTask(kFileInput, TaskGroup::Input);
    const Folder folder{config, scratch.Path(), "Level"};
    TestNode node{config};
    folder.Drop("01/12/2026 10:00:00;1.5\n");
    ASSERT_TRUE(node.WaitForValue(folder.point, 1.5)) << node.Journal();
    LinkQueue points;
    ASSERT_EQ(LinkOpenPointsQueue(node.Shm(), kPointsQueueVersion, points), 0);

    double last = 0;
    const auto passedOn = [&] {
        bool found = false;
        for (LinkPacket packet; LinkGetPointsPacket(points, &last, packet) > 0;) {
            ForEachPackedPoint(packet.Bytes(), [&](int number, const PointRuntime& point) {
                found = found || (number == folder.point && double{point.value} == 2.5);
            });
        }
        return found;
    };
    {
        const LinkQueueLock held{points};
        folder.Drop("01/12/2026 10:01:00;2.5\n");
        ASSERT_TRUE(folder.Taken()) << node.Journal();
        node.WaitCycles(2);
        const Process task = Process::Open(node.Task(kFileInput).processId);
        node.Signal(kFileInput, TaskEvt::Stop);
        ASSERT_TRUE(task.WaitForEnd(kPatience)) << node.Journal();
        ASSERT_TRUE(node.Status(folder.point).Has(PointStatus::ConfigError));
    }
    ASSERT_TRUE(WaitUntil(passedOn)) << node.Journal();
    EXPECT_DOUBLE_EQ(node.Value(folder.point), 2.5);
    EXPECT_TRUE(node.Status(folder.point).Has(PointStatus::ConfigError));
}

TEST(FileIo, AFolderNeedsAPathAndMustBeAtTheTop) {
    const ScratchFolder scratch;
    NodeConfig config;
    config.AddTask(kFileInput, TaskGroup::Input);
    DeviceRecord& bare = config.AddChain({{kFolder, "*.csv", kRowTimes}});
    const PointRecord& up = config.AddDiagnostic("Up", bare);
    DeviceRecord& nested =
        config.AddChain({{kNetwork, 1}, {kFolder, (scratch.Path() / "*.csv").string()}, {kHwParameter, 2}});
    nested.ioType = IoType::Input;
    config.AddInput("Nested", TBasicType::Lreal, nested);
    TestNode node{config, {.taskArguments = {{kFileInput, "-g 7"}}}};
    EXPECT_TRUE(node.WaitForJournal("Unable to open directory \"*.csv\" due to the options error")) << node.Journal();
    EXPECT_TRUE(node.WaitForJournal("SHM update: input points 0, diagnostic 1, files 1"));
    EXPECT_EQ(node.Value(up), 0);
    EXPECT_EQ(node.Stop(), 0);
}

// Fills the common buffer of a HISTORY queue that nobody empties, so that it refuses every small packet.
class FullQueue {
public:
    explicit FullQueue(TestNode& node) {
        EXPECT_GE(LinkCreateHistoryQueue(node.Shm(), kHistoryQueueVersion, queue_), 0);
        std::vector<std::byte> least(sizeof(LinkPacketHeader));
        const LinkPacketHeader header{.length = static_cast<std::int32_t>(least.size())};
        std::memcpy(least.data(), &header, sizeof header);
        while (LinkPutHistoryPacket(queue_, least, LinkPutMode::KeepOldest) >= 0) ++held_;
    }
    ~FullQueue() { LinkCloseHistoryQueue(queue_); }

    void Empty() {
        const LinkQueueLock lock{queue_};
        while (LinkQueueDelPacket(queue_, nullptr, nullptr) > 0) {
        }
    }

    // The values of the next packet that holds any.
    std::vector<double> NextValues() {
        std::vector<double> values;
        EXPECT_TRUE(WaitUntil([&] {
            LinkPacket packet;
            const LinkQueueLock lock{queue_};
            while (values.empty() && LinkQueueDelPacket(queue_, nullptr, &packet) > 0) {
                std::span<const std::byte> items = packet.Bytes().subspan(sizeof(LinkPacketHeader));
                PointRuntime point;
                while (const int length = LinkUnpackPoint(items, &point, nullptr)) {
                    values.push_back(point.value);
                    items = items.subspan(length);
                }
            }
            return !values.empty();
        })) << "a packet with values";
        return values;
    }

private:
    const LogCapture quiet_{kLogFatal};  // the queue's own trace of every put
    LinkQueue queue_;
    int held_ = 0;
};

TEST(FileIo, APacketTheQueueRefusesIsDroppedAndLaterFilesStillArrive) {
    const ScratchFolder scratch;
    NodeConfig config;
    config.AddTask(kFileInput, TaskGroup::Input);
    const Folder folder{config, scratch.Path(), "Level"};
    TestNode node{config};
    FullQueue queue{node};

    constexpr std::string_view kRefused = "Unable to add packet";
    for (const std::string_view rows : {"01/12/2026 10:00:00;1\n", "01/12/2026 10:01:00;2\n"}) {
        const std::size_t before = Count(node.Journal(), kRefused);
        folder.Drop(rows);
        ASSERT_TRUE(folder.Taken()) << "taken while the queue is full: " << node.Journal();
        ASSERT_TRUE(WaitUntil([&] { return Count(node.Journal(), kRefused) > before; })) << node.Journal();
    }
    node.WaitCycles(5);
    EXPECT_EQ(Count(node.Journal(), kRefused), 2U) << "each packet is offered once";

    queue.Empty();
    folder.Drop("01/12/2026 10:02:00;3\n");
    ASSERT_TRUE(folder.Taken()) << node.Journal();
    EXPECT_THAT(queue.NextValues(), testing::ElementsAre(3)) << "nothing of the refused packets";
    EXPECT_EQ(node.Stop(), 0);
}

TEST(FileIo, ItsUsageLeavesOutTheDaemonOption) {
    const std::string usage = RunProgram({"fileio", "-?"}).errors;
    EXPECT_THAT(usage, testing::HasSubstr("\nUsage: fileio -A number [-g level] [-i number]\n"));
    EXPECT_THAT(usage, testing::Not(testing::HasSubstr("-d")));
}

}  // namespace
}  // namespace velmora::file
