// The loader under the real administrator, which is also the proof of the node fixture.
#include <gmock/gmock.h>

#include "core/install/task_kinds.h"
#include "core/log/log.h"
#include "core/shm/blob_area.h"
#include "platform/os/files.h"
#include "runtime/admin/dbsave/format.h"
#include "tests/support/node/row_server.h"
#include "tests/support/node/test_node.h"
#include "tests/support/virtual_network.h"

namespace velmora {
namespace {

using testing::HasSubstr;

constexpr int kStubKind = 4;

TEST(LoadedNode, StartsFromItsCopyWhenTheServerIsDownAndTakesOnlyChangedRowsOnReload) {
    NodeConfig config;
    config.AddTask(kStubKind);
    PointRecord& kept = config.AddPoint("Kept");
    kept.startValue = 5;
    PointRecord& removed = config.AddInput("Removed", TBasicType::Int, config.AddChain({{10, 1}, {11, "a"}}));
    ProgramRecord& program = config.AddProgram("Main", AsBytes("first image"));
    TestNode node{config};

    EXPECT_THAT(node.Journal(), HasSubstr("Last known good configuration loaded successfully"));
    EXPECT_EQ(node.Value("Kept"), 5);
    EXPECT_EQ(AsText(BmGetData(node.Shm().programBlobs, 1)), "first image");
    const int stub = node.Task(kStubKind).processId;
    node.Write(kept, 7);

    NodeConfig::Remove(removed);
    config.AddPoint("Added").startValue = 9;
    config.SetBlob(program, AsBytes("second image"));
    node.Reload(config);

    EXPECT_EQ(node.Shm().header->lastApplyTables, TableFlags::Points | TableFlags::Programs);
    EXPECT_EQ(node.Value(kept), 7);
    EXPECT_EQ(node.Value("Added"), 9);
    EXPECT_EQ(int{node.Shm().points[2].pointNo}, 0);
    EXPECT_EQ(AsText(BmGetData(node.Shm().programBlobs, 1)), "second image");
    EXPECT_EQ(int{node.Task(kStubKind).processId}, stub);
    EXPECT_EQ(node.Stop(), 0);
}

TEST(LoadedNode, StartsFromItsCopyWhenTheServerIsSilent) {
    const RowServer silent{"127.0.0.1", [](ConfCommand, std::string_view) { return Bytes{}; }};
    TestNode node{NodeConfig{}, {.taskArguments = {{kTaskKindConfigLoader, "-R 100"}}, .servers = "127.0.0.1"}};
    EXPECT_THAT(node.Journal(), HasSubstr("Unable to receive data from the project server. Error code 10060."));
}

TEST(LoadedNode, DoesNotStartFromADamagedCopy) {
    TestNode node{NodeConfig{}, {.start = false}};
    node.WriteCopy();
    std::filesystem::resize_file(node.DataFolder() / kDbsaveFileName, sizeof(DbsaveHead));
    node.Launch();

    EXPECT_FALSE(node.WaitUntilRunning());
    EXPECT_EQ(node.Administrator().Wait(), 1);
    EXPECT_THAT(node.Administrator().Errors(), HasSubstr("Unable to load configuration"));
}

TEST(LoadedNode, RetainedPointKeepsItsValueOverAStop) {
    NodeConfig config;
    config.AddPoint("Total").fDboper = 1;
    TestNode node{config};
    node.Write("Total", 42.5);
    node.WaitCycles();
    ASSERT_EQ(node.Stop(), 0);

    node.Start();
    EXPECT_EQ(node.Value("Total"), 42.5) << node.Journal();
}

TEST(LoadedNode, TwoNodesOfAProjectRunOnTheirOwnHosts) {
    SKIP_UNLESS_ISOLATED();
    VirtualNetwork network;
    const VirtualHost& host = network.AddHost();
    NodeConfig first;
    first.AddNode(2, host.Address().Text());
    first.AddPoint("OfFirst");
    NodeConfig second = first.SeenFrom(2);
    second.AddTask(kStubKind);
    TestNode one{first};
    TestNode two{second, {.host = &host}};

    second.AddPoint("OfSecond").startValue = 3;
    two.Reload(second);
    two.SetLogLevel(kStubKind, kLogMaxLevel);
    EXPECT_TRUE(two.WaitForJournal("Recv WORK event"));
    EXPECT_EQ(two.Value("OfSecond"), 3);
    EXPECT_TRUE(two.Status("OfFirst").Has(PointStatus::NetError));
    EXPECT_FALSE(one.Status("OfFirst").Has(PointStatus::NetError));
}

}  // namespace
}  // namespace velmora
