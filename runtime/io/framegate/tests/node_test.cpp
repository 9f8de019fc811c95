#include <gmock/gmock.h>

#include "drivers/field/frameslave/responder.h"
#include "drivers/field/frameslave/tests/master.h"
#include "tests/support/node/test_node.h"

namespace velmora::ft3 {
namespace {

constexpr int kQueueBroker = 2;
constexpr int kFrameGate = 3;
constexpr int kControlManager = 57;

TEST(FrameGate, ServesAndCommandsOnlyPublishedPoints) {
    TestMaster master;
    NodeConfig config;
    config.AddTask(kControlManager, TaskGroup::Begin);
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kFrameGate, TaskGroup::Serv, "UseParamNo=1");
    const PointRecord& level = config.AddPoint("Level", TBasicType::Real);
    config.AddPoint("Secret").infoLevel = InfoLevel::ProjectNodes;
    for (const int slave : {1, 2}) {
        const std::vector<DeviceRow> chain{{2, master.pty.Path()}, {18, slave}, {1200}, {1001, 0x42}};
        NodeConfig::Publish(level, config.AddChain(chain, DeviceGroup::DataServer));
    }
    TestNode node{config};
    ASSERT_TRUE(node.WaitForJournal("Port opened"));
    EXPECT_TRUE(node.WaitForJournal("Unable to open line " + master.pty.Path()));

    EXPECT_EQ(master.Next(kSetData, "06 01 00 00 00 C0 3F"), "00");
    ASSERT_TRUE(node.WaitForValue(level, 1.5)) << node.Journal();
    node.WaitCycles(2);
    EXPECT_THAT(master.Next(kDataClass1), testing::MatchesRegex("08 01 .* 42 00 .* 00 00 C0 3F"));
    EXPECT_THAT(master.Next(kDataAddr, "01 00"), testing::EndsWith("00 00 C0 3F"));

    EXPECT_EQ(master.Next(kSetData, "06 02 00 00 00 C0 3F"), "01");
    EXPECT_EQ(master.Next(kDataAddr, "02 00"), "01");
    EXPECT_EQ(master.Next(kDataAddr, "FF FF"), "01");
}

}  // namespace
}  // namespace velmora::ft3
