// sharedmemio on a running node: a result that fails over between sources, and the logical modes.
#include <gmock/gmock.h>

#include "core/log/log.h"
#include "core/text/printf.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"

namespace velmora::selector {
namespace {

TEST(Selector, TheResultFailsOverToTheFirstSourceWithoutAnIoError) {
    NodeConfig config;
    config.AddTask(25, TaskGroup::Input);
    config.AddTask(26, TaskGroup::Output);
    const DeviceRow root{8};
    const auto entry = [&](int mode, int number) -> DeviceRecord& {
        return config.AddChain({root, {mode}, {151, number}});
    };
    const auto source = [&](std::string_view name, int mode, int number) -> PointRecord& {
        PointRecord& point = config.AddPoint(name, TBasicType::Lreal);
        point.ioType = IoType::Virtual;
        entry(mode, number).pointNo = point.pointNo;
        return point;
    };
    const PointRecord& first = source("First", 1501, 1);
    const PointRecord& second = source("Second", 1501, 2);
    const PointRecord& third = source("Third", 1501, 3);
    const PointRecord& selected = config.AddInput("Selected", TBasicType::Lreal, entry(1501, 0));
    const PointRecord& left = source("Left", 1505, 1);
    const PointRecord& right = source("Right", 1505, 2);
    const PointRecord& both = config.AddInput("Both", TBasicType::Bool, entry(1505, 0));
    const PointRecord& gate = source("Gate", 1506, 1);
    const PointRecord& latch = config.AddInput("Latch", TBasicType::Bool, entry(1506, 0));
    PointRecord& wrong = config.AddPoint("Wrong", TBasicType::Lreal);
    wrong.ioType = IoType::Virtual;
    entry(1501, 40).pointNo = wrong.pointNo;
    TestNode node{config};

    EXPECT_TRUE(node.WaitForJournal("SHM update: input points 3, output 6, diagnostic 0, ignored 1")) << node.Journal();
    EXPECT_TRUE(node.WaitForJournal(StrPrintf("Point %d ignored: 40 - invalid point I/O type", wrong.pointNo)));
    node.Write(first, 10);
    node.Write(second, 20);
    node.Write(third, 30);
    EXPECT_TRUE(node.WaitForValue(selected, 10)) << node.Journal();

    node.Point(first).status.Set(PointStatus::IoError);
    EXPECT_TRUE(node.WaitForValue(selected, 20)) << "fails over";
    node.Point(second).status.Set(PointStatus::IoError);
    node.Point(third).status.Set(PointStatus::IoError);
    EXPECT_TRUE(node.WaitForStatus(selected, PointStatus::IoError));
    EXPECT_EQ(node.Value(selected), 20) << "keeps its value";
    node.Point(second).status.Clear(PointStatus::IoError);
    EXPECT_TRUE(WaitUntil([&] { return !node.Status(selected).Has(PointStatus::IoError); }));

    node.Write(left, 1);
    node.Write(right, 0);
    EXPECT_TRUE(node.WaitForValue(both, 0));
    node.Write(right, 5);
    EXPECT_TRUE(node.WaitForValue(both, 1));

    node.Write(gate, 1);
    node.Point(selected).status.Set(PointStatus::Simulated);
    node.Write(second, 77);
    node.WaitCycles(3);
    EXPECT_EQ(node.Value(latch), 0) << "AND with a result of 0 stays 0";
    EXPECT_TRUE(node.IsGood(latch));
    EXPECT_EQ(node.Value(selected), 20) << "a simulated result is left alone";
    node.SetLogLevel(25, kLogInfo);
    EXPECT_TRUE(node.WaitForJournal("sharedmemio: Log level changed to 7"));
    EXPECT_EQ(node.Stop(), 0);
    EXPECT_THAT(node.Journal(), testing::HasSubstr("sharedmemio: Terminating by STOP event\n"));
}

TEST(Selector, UsageGivesTheTitleAndVersionOfTheProgram) {
    EXPECT_THAT(
        RunProgram({"sharedmemio", "-?"}).errors,
        testing::StartsWith("Velmora-4 Runtime SHM I/O Task.\nVersion 4.0.22.7\n\nUsage: sharedmemio -A number"));
}

}  // namespace
}  // namespace velmora::selector
