#include <gmock/gmock.h>

#include <future>

#include "runtime/io/frame/line_set.h"
#include "runtime/io/frame/link_table.h"
#include "runtime/io/frame/server_queues.h"
#include "runtime/tasks/testing/stepped_node.h"
#include "tests/support/log_capture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

TEST(SerialOptions, AcceptDigitsForParityAndByteSizeForDataBits) {
    const auto format = [](std::string_view text) { return SerialFormatText(ReadSerialOptions(DeviceOptions{text})); };
    EXPECT_EQ(format("baudrate=9600\nDataBits=8\nByteSize=7\nParity=2\nStopBits=0"), "9600/7-O-1");
    EXPECT_EQ(format("BaudRate=fast\nDataBits=8\nParity=e\nStopBits=2"), "0/8-E-2");
}

TEST(ValidityFilter, ToleratesAsManyFailedCyclesAsItsOptionSays) {
    const LogCapture log{kLogDebug};
    ValidityFilter filter;
    filter.Configure(DeviceOptions{"OfflineFilter=2"});
    std::vector<Validity> verdicts;
    for (const bool good : {false, true, false, true, false, false, false, false}) {
        verdicts.push_back(filter.Take(good, {"COM1", "GPS"}));
    }
    using enum Validity;
    EXPECT_THAT(verdicts, ElementsAre(Lost, Gained, Tolerated, Held, Tolerated, Tolerated, Lost, Lost));
    EXPECT_EQ(log.Text(),
              "COM1: GPS data is valid\n"
              "COM1: GPS data will be invalid at 2 cycles\n"
              "COM1: GPS data will be invalid at 2 cycles\n"
              "COM1: GPS data will be invalid at 1 cycles\n"
              "COM1: GPS data is invalid\n");
}

// Notes its calls. It cannot open the line "absent", and refuses negative options.
struct FakeDriver {
    using Line = IoLine<int>;
    static constexpr LineWording kWording = kMeterWording;
    static inline std::string calls;
    static inline int nextHandle = 0;

    template <class... Args>
    static int Note(int result, PrintfFormat<Args...> format, const Args&... args) {
        calls += StrPrintf<Args...>(format, args...) + "; ";
        return result;
    }

    static int CreateLine(int, int, std::string_view name, int) {
        return Note(name == "absent" ? -1 : nextHandle++, "open %s", name);
    }
    static int SetLineOptions(int line, int options) { return Note(options, "options %d", line); }
    static int DeleteLine(int line) { return Note(0, "close %d", line); }
    static int CreateDevice(const Line&, const LineDevice& device) {
        return Note(device.address, "create %d", device.address);
    }
    static int DeleteDevice(int, int device) { return Note(0, "delete %d", device); }
};

struct LineRow {
    std::string_view name;
    std::vector<int> addresses;
    int options = 0;
};

template <class Driver>
std::string Rebuild(LineSet<Driver>& lines, const std::vector<LineRow>& rows) {
    lines.BeginRebuild();
    for (const LineRow& row : rows) {
        typename Driver::Line& line = lines.AddLine(1, row.name, [&] { return row.options; });
        for (const int address : row.addresses) lines.AddDevice(line, {address}, [](LineDevice&) {});
    }
    lines.Reconcile(1);
    return std::exchange(FakeDriver::calls, {});
}

TEST(LineSet, ChangesOnlyWhatDiffersFromTheLastConfiguration) {
    const LogCapture log{kLogInfo};
    LineSet<FakeDriver> lines;
    EXPECT_EQ(Rebuild(lines, {{"A", {1, 2, 1}}, {"B", {3}}, {"absent", {4}}}),
              "open A; create 1; create 2; open B; create 3; open absent; ");
    LineSet<FakeDriver>::IoSetDeviceValidity(*lines.begin(), *lines.begin()->FindDevice({2}), true);

    EXPECT_EQ(Rebuild(lines, {{"A", {2, 5}}, {"absent", {4}}}),
              "close 1; options 0; delete 1; create 5; open absent; ");
    EXPECT_TRUE(lines.FindByHandle(0)->FindDevice({2})->validity.Valid());
    EXPECT_THAT(log.Text(), HasSubstr("Device 002 on line A already exists"));

    EXPECT_EQ(Rebuild(lines, {{"A", {2}, -1}}), "options 0; close 0; ");
    EXPECT_EQ(Rebuild(lines, {{"A", {2}}}), "open A; create 2; ");
}

// Tells lines apart by more of their names, refuses device 9 and sets up every device, refused or not.
struct LongNamesDriver : FakeDriver {
    static constexpr std::size_t kLineNameLength = 100;
    static constexpr bool kSetsUpRefusedDevices = true;
    static int CreateDevice(const Line&, const LineDevice& device) {
        return Note(device.address == 9 ? -1 : device.address, "create %d", device.address);
    }
    static void SetUpDevice(Line&, LineDevice& device) { Note(0, "set up %d", device.address); }
};

TEST(LineSet, ADriverMayTellLongerNamesApartAndSetUpTheDevicesThatItRefused) {
    const LogCapture log{kLogInfo};
    const std::string stem(70, 'x');
    LineSet<FakeDriver> short_;
    EXPECT_EQ(Rebuild(short_, {{stem + "1", {1}}, {stem + "2", {2}}}),
              "open " + stem.substr(0, 63) + "; create 1; create 2; ");
    LineSet<LongNamesDriver> long_;
    EXPECT_EQ(Rebuild(long_, {{stem + "1", {9, 1}}, {stem + "2", {2}}}),
              "open " + stem + "1; create 9; set up 9; create 1; set up 1; open " + stem + "2; create 2; set up 2; ");
}

// A driver remembers a write that was not taken only as long as the links that it was made through.
TEST(LinkTable, AReloadKeepsTheErrorOfAnOutputUntilAWriteOfItIsTaken) {
    SteppedNode node;
    TablePointers& tables = node.Shm();
    for (const int pointNo : {1, 2}) {
        node.AddPoint(pointNo).ioType = IoType::Output;
        tables.devices[pointNo] = {.deviceNo = pointNo, .pointNo = pointNo};
    }
    ResolvedRows<int> rows(tables.devices.size());
    for (const int deviceNo : {1, 2}) rows[deviceNo].emplace(ResolvedRow<int>{.verdict = {.carriesValue = true}});
    const LinkRules rules{.family = "test", .outputs = true};

    LinkTable<int> links;
    links.Rebuild(tables, rows, rules);
    // The address stands for what the driver remembers: whether the last write was refused.
    bool taken = false;
    std::vector<int> written;
    const auto cycle = [&] {
        written.clear();
        links.Read([](auto&) { return Reading{}; }, [](auto&) { return true; });
        links.TakeOutputs([](auto&) { return false; },
                          [&](auto& link, double) {
                              written.push_back(link.pointNo);
                              link.address = taken ? 0 : 1;
                          });
        links.MarkFailedOutputs([&](auto& link) { return link.address == 1; });
    };
    const auto status = [&](int pointNo) { return PointStatusWord{node.Point(pointNo).status}; };

    node.Point(1).value = 5;
    cycle();
    cycle();
    EXPECT_TRUE(status(1).Has(PointStatus::IoError));

    links.Rebuild(tables, rows, rules);
    rows[2].reset();  // a rebuild that leaves out the other output
    links.Rebuild(tables, rows, rules);
    cycle();
    EXPECT_TRUE(status(1).Has(PointStatus::IoError)) << "nothing was written since";
    EXPECT_TRUE(written.empty());

    taken = true;
    node.Point(1).value = 6;
    cycle();
    EXPECT_EQ(written, std::vector<int>{1});
    cycle();
    EXPECT_FALSE(status(1).Has(PointStatus::IoError));
}

TEST(PointsReader, OpensLateAndFollowsThePacketsInOrder) {
    SteppedNode node;
    PointsReader reader{node.Shm()};
    std::vector<double> values;
    const auto read = [&] {
        reader.ReadInSequence([&](int, const PointRuntime& point) { values.push_back(double{point.value}); });
    };
    read();

    LinkQueue queue;
    ASSERT_EQ(LinkCreatePointsQueue(node.Shm(), kPointsQueueVersion, queue), 0);
    for (const auto& [pointNo, value] : {std::pair{1, 10.0}, {5000, 20.0}, {1, 30.0}}) {
        LinkPacketBuilder packet{LinkPacketType::Points};
        packet.Add(pointNo, PointRuntime{.value = value, .valueType = TBasicType::Lreal});
        const LinkQueueLock lock{queue};
        ASSERT_EQ(LinkQueuePutPacket(queue, 0, packet.Bytes(), LinkPutMode::Overwrite), 0);
    }
    read();
    read();
    EXPECT_THAT(values, ElementsAre(10, 30));
}

// Two masters' commands, the first for a point whose node has fallen silent: the second is not kept waiting behind it.
TEST(CommandSender, ACommandWaitingForItsOutcomeHoldsUpNoOtherMasters) {
    SteppedNode node;
    MqQueue manager;
    ASSERT_EQ(DirectCreateQueue(node.Shm(), kMqVersion, manager), 0);
    LogCapture log;
    CommandSender sender{node.Shm()};
    struct Request {
        DirectCommand command;
        MqSlot slot;
    };
    const auto take = [&](Request& request, Deadline deadline) {
        return WaitUntil(
            [&] {
                return MqReceive(manager, std::as_writable_bytes(std::span{&request.command, 1}), -1, &request.slot) >
                       0;
            },
            deadline);
    };
    const auto answer = [&](const Request& request, DirectResult result) {
        const DirectOutcome outcome{.result = result, .nodeNo = 2};
        MqReply(manager, std::as_bytes(std::span{&outcome, 1}), -1, request.slot);
    };

    auto first = std::async(std::launch::async, [&] { return sender.SetValue(1, 10, 0); });
    Request waiting;
    ASSERT_TRUE(take(waiting, kPatience));
    EXPECT_EQ(waiting.command.number, 1);
    auto second = std::async(std::launch::async, [&] { return sender.SetValue(2, 20, 0); });
    Request next;
    const bool sideBySide = take(next, Deadline{std::chrono::seconds{5}});
    EXPECT_TRUE(sideBySide) << "the second command waited for the first one's outcome";
    if (sideBySide) {
        answer(next, DirectResult::Taken);
        EXPECT_EQ(second.get(), CommandEnd::Done);
    }
    answer(waiting, DirectResult::NotConfirmed);
    EXPECT_EQ(first.get(), CommandEnd::NotDone);
    if (!sideBySide && take(next, kPatience)) answer(next, DirectResult::Taken);
    EXPECT_THAT(
        log.Text(),
        HasSubstr("Command for point 1 is not carried out. Not carried out: no confirmation from node 2 in time"));

    // The owner was told to go ahead, and its answer was lost: neither end may be told, nor journalled.
    auto third = std::async(std::launch::async, [&] { return sender.SetValue(3, 30, 0); });
    Request unanswered;
    ASSERT_TRUE(take(unanswered, kPatience));
    answer(unanswered, DirectResult::Unanswered);
    EXPECT_EQ(third.get(), CommandEnd::Unknown);
    EXPECT_THAT(log.Text(), HasSubstr("Command for point 3 may or may not have been carried out. Not confirmed: node 2 "
                                      "did not answer in time whether it carried it out"));
    EXPECT_THAT(log.Text(), Not(HasSubstr("point 3 is not carried out")));
}

}  // namespace
}  // namespace velmora
