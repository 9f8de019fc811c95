// The client objects against a server of the test: what items report before and after values, how writes are sent,
// completed, timed out and failed, and how a lost server is let go and reached again.
#include <gtest/gtest.h>

#include "opc/client/opc_io.h"
#include "opc/client/tests/fake_server.h"
#include "opc/common/error_text.h"
#include "platform/os/ticks.h"
#include "tests/support/node/applied_project.h"

namespace velmora::testing {
namespace {

constexpr PointStatusWord kGood{};
constexpr PointStatusWord kBad{PointStatus::IoError};

class OpcClientTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeServer> fake = std::make_shared<FakeServer>();
    int connections = 0;
    OpcLocks locks;
    OpcClient client{locks, [this](const std::string&, std::function<void()>) {
                         ++connections;
                         if (refuse) RaiseOpcError(E_FAIL, nullptr);
                         return ServerConnection{.server = fake};
                     }};
    bool refuse = false;

    OpcServer& server = client.NewServer("Test.Server");
    OpcGroup& group = server.NewGroup("Fast");
    OpcItem& reading = group.NewItem("Plant\\Level", ItemAccess::Read);
    OpcItem& writing = group.NewItem("Plant\\Valve", ItemAccess::Write);

    FakeGroup& Fast() { return fake->Group("Fast"); }
};

TEST_F(OpcClientTest, AReadItemStaysBadUntilItsFirstValueAfterEachConnection) {
    client.ConnectServer(server);
    ASSERT_TRUE(server.connected);
    EXPECT_EQ(server.DefaultGroup().name, "Group0");
    EXPECT_EQ(reading.status, kBad) << "added, but nothing sent yet";
    EXPECT_EQ(writing.status, kGood);
    EXPECT_TRUE(Fast().items[0].bActive);
    EXPECT_FALSE(Fast().items[1].bActive);

    Fast().Send(0, Variant{12.5});
    EXPECT_EQ(reading.value, 12.5);
    EXPECT_EQ(reading.status, kGood);

    client.DisconnectServer(server);
    client.ConnectServer(server);
    EXPECT_EQ(reading.status, kBad) << "the old value is from before the reconnection";

    Fast().Send(0, Variant{13.0});
    client.DisconnectServer(server);
    fake->addItemsResult = E_FAIL;
    client.ConnectServer(server);
    EXPECT_TRUE(group.stateOk) << "the group is added without its items";
    EXPECT_EQ(reading.status, kBad) << "AddItems failed as a whole";
    EXPECT_EQ(writing.status, kBad);
}

TEST_F(OpcClientTest, QualitiesGiveStatusesAndStrayHandlesAreDropped) {
    struct Case {
        std::uint16_t quality;
        PointStatusWord status;
    };
    constexpr Case kCases[] = {{0xC0, kGood}, {0xD8, kGood}, {0x54, kGood}, {0x50, kGood}, {0x57, kGood},
                               {0x40, kBad},  {0x58, kBad},  {0x3F, kBad},  {0x00, kBad}};
    for (const Case& item : kCases) EXPECT_EQ(QualityStatus(item.quality), item.status) << item.quality;

    client.ConnectServer(server);
    Fast().callback->OnDataChange(0, Fast().ClientHandle(), S_OK, S_OK, {2, 0}, {Variant{1.0}, Variant{7.0}},
                                  {0xC0, 0xC0}, {0, 0}, {S_OK, S_OK});
    EXPECT_EQ(reading.value, 7.0) << "the handle equal to the item count is dropped, the other kept";
    Fast().Send(0, Variant{std::string{"not a number"}});
    EXPECT_EQ(reading.value, 7.0);
    EXPECT_EQ(reading.status, kBad) << "a value that does not convert";
}

TEST_F(OpcClientTest, WritesGoSynchronouslyOrAsynchronouslyAndComplete) {
    client.ConnectServer(server);
    writing.value = 3;
    client.WriteGroup(group, {&writing}, 1);
    ASSERT_EQ(Fast().written.size(), 1U);
    EXPECT_EQ(Fast().written[0].second, Variant{3.0});
    EXPECT_FALSE(writing.writePending) << "synchronous";

    client.DisconnectServer(server);
    server.asyncWrite = true;
    client.ConnectServer(server);
    writing.value = 4;
    writing.requestedType = VT_I4;
    writing.transactionId = 2;
    client.WriteGroup(group, {&writing}, 2);
    EXPECT_EQ(Fast().written.back().second, Variant{std::int32_t{4}}) << "converted to the requested type";
    EXPECT_TRUE(writing.writePending);
    EXPECT_EQ(writing.cancelId, 1002U);
    Fast().CompleteWrites();
    EXPECT_FALSE(writing.writePending);
    EXPECT_EQ(writing.status, kGood);

    writing.transactionId = 3;
    client.WriteGroup(group, {&writing}, 3);
    Fast().CompleteWrites(E_FAIL);
    EXPECT_EQ(writing.status, kBad) << "the server refused the write";

    client.CancelGroupWrites(group, {{3, 1003}});
    EXPECT_EQ(Fast().cancelled, std::vector<std::uint32_t>{1003});
}

TEST_F(OpcClientTest, AnUntimelyCompletionStillEndsTheWriteAndADisconnectForgetsAPendingOne) {
    server.asyncWrite = true;
    client.ConnectServer(server);
    writing.value = 1;
    writing.transactionId = 5;
    client.WriteGroup(group, {&writing}, 5);
    ASSERT_TRUE(writing.writePending);
    Fast().callback->OnWriteComplete(77, Fast().ClientHandle(), S_OK, {1}, {S_OK});
    EXPECT_FALSE(writing.writePending) << "a transaction of neither ID still completes the item";
    EXPECT_EQ(writing.status, kGood);

    writing.transactionId = 6;
    client.WriteGroup(group, {&writing}, 6);
    ASSERT_TRUE(writing.writePending);
    client.DisconnectGroup(group);
    EXPECT_FALSE(writing.writePending);
    EXPECT_EQ(writing.transactionId, 0);
    EXPECT_EQ(writing.cancelId, 0U);
    EXPECT_EQ(writing.status, kBad) << "nobody knows whether the lost write was carried out";
}

TEST_F(OpcClientTest, AWriteAwaitingItsConfirmationFailsWithTheLostConnection) {
    server.asyncWrite = true;
    client.ConnectServer(server);
    writing.value = 1;
    writing.transactionId = 7;
    client.WriteGroup(group, {&writing}, 7);
    ASSERT_TRUE(writing.writePending);
    fake->lost = true;
    client.ConnectionLost(server);
    EXPECT_FALSE(writing.writePending) << "its confirmation cannot come any more";
    EXPECT_EQ(writing.status, kBad);

    fake = std::make_shared<FakeServer>();
    client.ConnectServer(server);
    EXPECT_EQ(writing.status, kBad) << "a reconnection does not make it good";
}

TEST_F(OpcClientTest, ADataAccess1ServerIsServedThroughItsStreams) {
    fake = std::make_shared<FakeServer>(true);
    server.asyncWrite = true;
    client.ConnectServer(server);
    ASSERT_TRUE(Fast().dataSink) << "no callback point, so the data stream";
    EXPECT_FALSE(group.usesDataCallback);
    Fast().Send(0, Variant{std::int16_t{42}}, 0x54);
    EXPECT_EQ(reading.value, 42);
    EXPECT_EQ(reading.status, kGood);

    writing.value = 9;
    client.WriteGroup(group, {&writing}, 1);
    EXPECT_TRUE(writing.writePending) << "through the DA 1.0 asynchronous interface";
    Fast().CompleteWrites();
    EXPECT_FALSE(writing.writePending);

    Fast().dataSink->OnDataChange({.cfFormat = kFormatDataTime}, {.hGlobal = Bytes(12)});
    EXPECT_EQ(reading.value, 42) << "a short block changes nothing";

    const std::shared_ptr<FakeGroup> streams = fake->groups.at("Fast");  // the server removes it from its list
    streams->refusedUnadvise = 11;
    client.DisconnectGroup(group);
    EXPECT_EQ(streams->unadvised, (std::vector<std::uint32_t>{11, 12}))
        << "the write completions' advice is ended although the data's could not be";
}

TEST_F(OpcClientTest, ALostServerIsReleasedAndAWriteToItFails) {
    client.ConnectServer(server);
    fake->lost = true;
    writing.value = 5;
    client.WriteGroup(group, {&writing}, 1);
    EXPECT_EQ(writing.status, kBad);
    EXPECT_FALSE(writing.writeNeeded) << "not repeated until the value changes";

    server.lastAttemptTick = TickCount() - 60000;
    client.ConnectionLost(server);
    EXPECT_FALSE(server.connected);
    EXPECT_EQ(server.Server(), nullptr);
    EXPECT_FALSE(group.stateOk);
    EXPECT_LT(TicksSince(server.lastAttemptTick), 60000U) << "the next attempt waits its interval from the loss";

    fake = std::make_shared<FakeServer>();
    client.ConnectServer(server);
    EXPECT_TRUE(server.connected);
    EXPECT_EQ(connections, 2);

    fake->state = static_cast<std::int32_t>(OPCSERVERSTATE::OPC_STATUS_SUSPENDED);
    client.CheckServer(server);
    EXPECT_FALSE(server.connected) << "a server that does not run";
    EXPECT_NE(server.Server(), nullptr) << "is kept";

    client.ConnectServer(server);
    EXPECT_FALSE(server.connected) << "reached again, but it still does not run";
    EXPECT_EQ(fake->removedGroups, 2) << "the groups it kept are removed before they are added again";
    EXPECT_EQ(fake->groups.size(), 2U);
    fake->state = static_cast<std::int32_t>(OPCSERVERSTATE::OPC_STATUS_RUNNING);
    client.CheckServer(server);
    EXPECT_TRUE(server.connected);

    client.ShutdownRequest(server, u"maintenance");
    EXPECT_EQ(server.Server(), nullptr);
    refuse = true;
    client.ConnectServer(server);
    EXPECT_FALSE(server.connected);
    EXPECT_EQ(server.lastConnectError, E_FAIL);
}

TEST_F(OpcClientTest, ACallbackSentToAnEarlierConnectionChangesNothing) {
    server.asyncWrite = true;
    client.ConnectServer(server);
    Fast().Send(0, Variant{1.0});
    writing.value = 2;
    writing.transactionId = 4;
    client.WriteGroup(group, {&writing}, 4);
    // What the server sent before it heard that we went: it is delivered after the disconnection.
    const std::shared_ptr<IOPCDataCallback> stale = Fast().callback;
    const std::uint32_t staleGroup = Fast().ClientHandle();
    const auto sendStale = [&] {
        stale->OnDataChange(0, staleGroup, S_OK, S_OK, {0}, {Variant{99.0}}, {OPC_QUALITY_GOOD}, {0}, {S_OK});
        stale->OnWriteComplete(4, staleGroup, S_OK, {1}, {S_OK});
    };

    client.DisconnectServer(server);
    sendStale();
    EXPECT_EQ(reading.value, 1.0);
    EXPECT_EQ(writing.status, kBad) << "the lost write stays unconfirmed";

    client.ConnectServer(server);
    sendStale();
    EXPECT_EQ(reading.value, 1.0);
    EXPECT_EQ(reading.status, kBad) << "nothing from this connection yet";
    EXPECT_EQ(writing.status, kBad);
}

TEST_F(OpcClientTest, OnlyACallThatHasWaitedTooLongMakesTheServerSilent) {
    constexpr std::uint32_t kNow = 50000;
    struct Case {
        int calls;
        std::uint32_t since;
        bool answers;
    };
    constexpr Case kCases[] = {{0, 0, true},
                               {1, kNow - kAnswerLimitMs + 1, true},
                               {1, kNow - kAnswerLimitMs, false},
                               {2, kNow - 10 * kAnswerLimitMs, false},
                               {1, kNow + 3, true}};  // began after the reader took its time
    for (const Case& item : kCases) {
        server.waitingCalls = item.calls;
        server.waitingSince = item.since;
        EXPECT_EQ(server.Answers(kNow), item.answers) << item.calls << " calls since " << item.since;
    }
    server.waitingCalls = 0;
}

// Reaching a server that hangs holds the thread as long as a call does.
TEST_F(OpcClientTest, AConnectionAttemptCountsAsACallThatWaitsForTheServer) {
    const OpcServer* target = nullptr;
    int waiting = 0;
    OpcClient connecting{locks, [&](const std::string&, std::function<void()>) {
                             waiting = target->waitingCalls;
                             return ServerConnection{.server = fake};
                         }};
    OpcServer& reached = connecting.NewServer("Test.Server");
    target = &reached;
    connecting.ConnectServer(reached);
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(reached.waitingCalls, 0);
    connecting.DisconnectServer(reached);
}

// A server that hangs is found by a call that waits for it; so an idle one is asked whether it runs well before its
// next status check, and one that does not answer so is checked at once.
TEST_F(OpcClientTest, AnIdleServerIsAskedWhetherItRunsLongBeforeItsStatusCheck) {
    const TablePointers noTables;
    OpcIo io{noTables, [this](const std::string&, std::function<void()>) { return ServerConnection{.server = fake}; }};
    OpcServer& watched = io.Client().NewServer("Test.Server");
    io.Client().ConnectServer(watched);
    ASSERT_TRUE(watched.connected);
    watched.lastCheckTick = TickCount();  // the next check is seconds away
    const int asked = fake->statusCalls;
    EXPECT_LE(io.ServiceServers(), kWatchIdleMs);
    EXPECT_EQ(fake->statusCalls, asked) << "it has just answered";

    watched.lastAnswerTick -= kWatchIdleMs;
    io.ServiceServers();
    EXPECT_EQ(fake->statusCalls, asked + 1);
    EXPECT_TRUE(watched.connected);

    fake->lost = true;
    watched.lastAnswerTick -= kWatchIdleMs;
    io.ServiceServers();
    EXPECT_FALSE(watched.connected);
    EXPECT_EQ(watched.Server(), nullptr) << "let go, to be reached again";
}

// The OPC thread calls one server at a time and every server's callbacks wait while it does: while it waits for one
// that hangs, what the others send waits too, so their values are not current either.
TEST(OpcIoTurns, WhileOneServerHangsTheValuesOfEveryServerAreBad) {
    NodeConfig config;
    PointRecord& first = config.AddInput("First", TBasicType::Lreal,
                                         config.AddChain({{kHwOpcServer, "Test.First"}, {kHwOpcTag, "Plant\\A"}}));
    PointRecord& second = config.AddInput("Second", TBasicType::Lreal,
                                          config.AddChain({{kHwOpcServer, "Test.Second"}, {kHwOpcTag, "Plant\\B"}}));
    const AppliedProject project{config};
    TablePointers tables = project.Tables();
    tables.header->nodeNo = tables.devices[first.deviceNo].nodeNo;
    tables.header->cycleSize = NodeConfig::kDefaultCycleMs;
    std::vector<PointRuntime> runtime(tables.points.size());
    tables.pointRuntime = runtime;
    std::map<std::string, std::shared_ptr<FakeServer>> fakes{{"Test.First", std::make_shared<FakeServer>()},
                                                             {"Test.Second", std::make_shared<FakeServer>()}};
    OpcIo io{tables, [&](const std::string& progId, std::function<void()>) {
                 return ServerConnection{.server = fakes.at(progId)};
             }};
    io.Rebuild();
    io.Connect();
    ASSERT_EQ(io.Links().size(), 2U);
    fakes.at("Test.First")->Group("Group0").Send(0, Variant{1.5});
    fakes.at("Test.Second")->Group("Group0").Send(0, Variant{2.5});
    const auto faults = [&](const PointRecord& point) { return runtime[point.pointNo].status & kIoFaults; };
    io.InputTurn();
    EXPECT_EQ(runtime[second.pointNo].value, 2.5);
    EXPECT_EQ(faults(first), kGood);
    EXPECT_EQ(faults(second), kGood);

    OpcServer& hung = *io.Client().FindServer("Test.First");
    hung.waitingSince = TickCount() - kAnswerLimitMs;
    hung.waitingCalls = 1;
    io.InputTurn();
    EXPECT_EQ(faults(first), kBad);
    EXPECT_EQ(faults(second), kBad) << "what the second server sent meanwhile waits behind the call";

    hung.waitingCalls = 0;
    io.InputTurn();
    EXPECT_EQ(faults(second), kGood);
    io.ReleaseServers();
}

}  // namespace
}  // namespace velmora::testing
