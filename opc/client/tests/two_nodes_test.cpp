// opcdaio on node B following, writing and outliving the OPC server of node A's points, both nodes in one home.
#include <gmock/gmock.h>

#include <csignal>

#include "core/install/folders.h"
#include "core/queues/direct_queue.h"
#include "opc/client/opc_io.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

constexpr int kQueueBroker = 2;
constexpr int kControlManager = 57;
constexpr int kOpcInput = 49;
constexpr int kOpcOutput = 50;
constexpr char kProgId[] = "Velmora.OPC.DataServer.4";

std::string Cp(std::string_view text) {
    return std::string{text};
}

// The server that was started on demand for this home; 0 while none runs.
pid_t ServerOfHome(const std::filesystem::path& home) {
    return ProgramOfHome("opcdaserver", home);
}

class TwoNodes : public ::testing::Test {
protected:
    TwoNodes() {
        alpha.AddTask(kControlManager, TaskGroup::Calc);
        alpha.AddTask(kQueueBroker, TaskGroup::Link);
        for (const char* name : {"P01", "P02", "P03", "P04"}) alpha.AddPoint(name).euMax = 200;
        a.emplace(alpha, TestNodeOptions{.adminArguments = {"-TAlpha", "-nNode1"}});
        EXPECT_EQ(ChildProcess({"opcdaserver", "-REGSERVER"}).Wait(), 0);

        beta.projectGuid = "{7E570000-0000-4000-8000-000000000002}";
        // Commands are executed at the cycle's beginning, before the input turn.
        beta.AddTask(kControlManager, TaskGroup::Begin);
        beta.AddTask(kOpcInput, TaskGroup::Input);
        beta.AddTask(kOpcOutput, TaskGroup::Output);
        const DeviceRow server{kHwOpcServer, kProgId, "AsyncWrite=1"};
        DeviceRecord& follow = beta.AddChain(
            {server, {kHwOpcGroup, "Fast", "UpdateRate=50\nDeadband=1"}, {kHwOpcTag, "Alpha - Node1\\P01"}});
        input = &beta.AddInput("In1", TBasicType::Lreal, follow);
        spare = &beta.AddInput("In3", TBasicType::Lreal,
                               beta.AddChain({server, {kHwOpcGroup, "Fast"}, {kHwOpcTag, "Alpha - Node1\\P03"}}));
        // The parts between the plant and the point are not looked at.
        threeParts =
            &beta.AddInput("In4", TBasicType::Lreal,
                           beta.AddChain({server, {kHwOpcGroup, "Fast"}, {kHwOpcTag, "Alpha - Node1\\Area\\P01"}}));
        output = &beta.AddOutput("Out2", TBasicType::Lreal, beta.AddChain({server, {kHwOpcTag, "Alpha - Node1\\P02"}}));
        ghost = &beta.AddOutput("Ghost", TBasicType::Lreal, beta.AddChain({server, {kHwOpcTag, "Alpha - Node1\\P99"}}));
        // An output that reads back through the read tag that is its device.
        PointRecord& echo =
            beta.AddOutput("Echo", TBasicType::Lreal, beta.AddChain({server, {kHwOpcTag, "Alpha - Node1\\P04"}}));
        DeviceRecord& readBack = beta.AddChain({server, {kHwOpcGroup, "Fast"}, {kHwOpcTag, "Alpha - Node1\\P04"}});
        readBack.ioType = IoType::Input;
        echo.deviceNo = readBack.deviceNo;
        readsBack = &echo;
        PointRecord& diagnostic =
            beta.AddDiagnostic("Online", beta.Get<DeviceRecord>(beta.Get<DeviceRecord>(follow.parentNo).parentNo));
        diagnostic.daType = TBasicType::Lreal;  // a Boolean would show the -1.0 as 1
        online = &diagnostic;
        b.emplace(beta, TestNodeOptions{.taskArguments = {{kOpcInput, "-g 10"}, {kOpcOutput, "-g 10"}},
                                        .adminArguments = {"-TBeta", "-nNode2"},
                                        .home = a->Home()});
    }

    ~TwoNodes() override {
        b.reset();
        // The server ends by itself once its last client is gone.
        EXPECT_TRUE(WaitUntil([&] { return ServerOfHome(a->Home()) == 0; }, 30s));
    }

    std::string ServerLog() const {
        const auto entered = a->Enter();
        return ReadWholeFile(VelGetSpecialDir(SpecialDir::CommonData) / "opcdaserver" / "opcdaserver.log")
            .value_or(std::string{});
    }

    NodeConfig alpha{1};
    NodeConfig beta{2};
    std::optional<TestNode> a;
    std::optional<TestNode> b;
    const PointRecord* input = nullptr;
    const PointRecord* spare = nullptr;
    const PointRecord* threeParts = nullptr;
    const PointRecord* output = nullptr;
    const PointRecord* ghost = nullptr;  // writes an item that node A does not have
    const PointRecord* online = nullptr;
    const PointRecord* readsBack = nullptr;
};

TEST_F(TwoNodes, BFollowsAndWritesAsPointsAndKeepsToTheDeadband) {
    a->Write("P01", 10);
    ASSERT_TRUE(b->WaitForValue(*input, 10)) << b->Journal();
    EXPECT_TRUE(b->WaitForGood(*input));
    EXPECT_EQ(b->Value(*online), -1.0);
    EXPECT_THAT(ServerLog(), HasSubstr(Cp("<1> Создан экземпляр сервера OPC"_cp)));
    EXPECT_THAT(b->Journal(), HasSubstr(Cp("добавлена группа \"Fast\", период обновления 100 мс"_cp)));

    a->Write("P01", 11);  // 1 of 0..200 is within a deadband of 1 %
    b->WaitCycles(20);
    EXPECT_EQ(b->Value(*input), 10);
    a->Write("P01", 12);
    EXPECT_TRUE(b->WaitForValue(*input, 12));

    b->Write(*output, 33);
    EXPECT_TRUE(a->WaitForValue("P02", 33)) << b->Journal();
    EXPECT_TRUE(a->WaitForJournal("OPCDA: Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка "_cp));
    EXPECT_TRUE(b->WaitForGood(*output));

    EXPECT_EQ(b->Stop(), 0);
    EXPECT_THAT(ServerLog(), HasSubstr(Cp("Удалена группа \"Fast\""_cp))) << "an orderly stop removes its groups";
}

TEST_F(TwoNodes, AnOutputThatReadsBackWritesItsCommandsAndFollowsTheServer) {
    a->Write("P04", 50);
    ASSERT_TRUE(b->WaitForValue(*readsBack, 50)) << b->Journal();
    ASSERT_TRUE(b->WaitForGood(*readsBack));
    MqQueue commands;
    ASSERT_EQ(DirectOpenQueue(b->Shm(), kMqVersion, commands), 0);
    for (const double value : {61.0, 62.0}) {
        ASSERT_GT(DirectSetValue(commands, readsBack->pointNo, value, kDirectLevel), 0);
        EXPECT_TRUE(a->WaitForValue("P04", value)) << "the command was not written";
        EXPECT_TRUE(b->WaitForValue(*readsBack, value));
    }
    DirectCloseQueue(commands);
    EXPECT_TRUE(b->WaitForGood(*readsBack));

    a->Write("P04", 70);
    EXPECT_TRUE(b->WaitForValue(*readsBack, 70)) << "it shows what the server holds";
    b->WaitCycles(10);
    EXPECT_EQ(a->Value("P04"), 70) << "what was read back is not written back";
    EXPECT_TRUE(b->IsGood(*readsBack));
}

// A command that could not be written while the server hung: once the server is reached again, the point shows what
// the server holds, and its failed write.
TEST_F(TwoNodes, AnOutputThatReadsBackShowsTheServersValueAfterAFailedWrite) {
    a->Write("P04", 50);
    ASSERT_TRUE(b->WaitForValue(*readsBack, 50)) << b->Journal();
    const pid_t stopped = ServerOfHome(a->Home());
    ASSERT_NE(stopped, 0);
    HeldProcess held{stopped};
    ASSERT_TRUE(held);
    MqQueue commands;
    ASSERT_EQ(DirectOpenQueue(b->Shm(), kMqVersion, commands), 0);
    ASSERT_GT(DirectSetValue(commands, readsBack->pointNo, 64, kDirectLevel), 0);
    DirectCloseQueue(commands);
    const std::string failed = Cp("ошибка записи"_cp);
    EXPECT_TRUE(WaitUntil([&] { return b->Journal().find(failed) != std::string::npos; }, 15s)) << b->Journal();
    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(WaitUntil([&] { return b->Value(*readsBack) == 50; }, 30s)) << b->Journal();
    EXPECT_TRUE(b->Status(*readsBack).Has(PointStatus::IoError));
    EXPECT_EQ(a->Value("P04"), 50);
}

TEST_F(TwoNodes, AKilledServerTurnsTheInputsBadAndAStoppedOneDoesNotHoldUpTheCycle) {
    a->Write("P01", 5);
    ASSERT_TRUE(b->WaitForValue(*input, 5)) << b->Journal();
    ASSERT_TRUE(b->WaitForGood(*input));
    a->Write("P01", 0);
    ASSERT_TRUE(b->WaitForValue(*input, 0));

    const pid_t killed = ServerOfHome(a->Home());
    ASSERT_NE(killed, 0);
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    EXPECT_TRUE(WaitUntil([&] { return b->Status(*input).Has(PointStatus::IoError) && b->Value(*online) == 0.0; }, 5s));
    a->Write("P01", 7);
    bool goodZero = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (b->IsGood(*input) && b->Value(*input) == 0) goodZero = true;
            return b->IsGood(*input) && b->Value(*input) == 7;
        },
        30s))
        << b->Journal();
    EXPECT_FALSE(goodZero) << "the value from before the loss showed as good";

    const pid_t stopped = ServerOfHome(a->Home());
    ASSERT_NE(stopped, 0);
    HeldProcess held{stopped};
    ASSERT_TRUE(held);
    // Nothing is written, and the next status check may be 5 s away: the server is asked because it has gone quiet.
    EXPECT_TRUE(WaitUntil([&] { return b->Status(*input).Has(PointStatus::IoError); }, 3s))
        << "the points of a server that does not answer stayed good";
    EXPECT_EQ(b->Value(*online), 0.0);
    b->WaitCycles(5);  // throws when the cycle stands still, as it would behind a task that waits for the server
    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(WaitUntil([&] { return b->IsGood(*input); }, 30s)) << b->Journal();
}

TEST_F(TwoNodes, AWriteThatWasNotCarriedOutNeverEndsAsGood) {
    a->Write("P01", 1);
    ASSERT_TRUE(b->WaitForGood(*input)) << b->Journal();
    b->Write(*ghost, 5);
    ASSERT_TRUE(b->WaitForStatus(*ghost, PointStatus::IoError)) << b->Journal();
    b->WaitCycles(10);
    EXPECT_TRUE(b->Status(*ghost).Has(PointStatus::IoError)) << "the item that does not exist shows its failed write";

    const pid_t killed = ServerOfHome(a->Home());
    ASSERT_NE(killed, 0);
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    ASSERT_TRUE(b->WaitForStatus(*input, PointStatus::IoError));
    b->Write(*output, 44);
    a->Write("P01", 2);
    ASSERT_TRUE(WaitUntil([&] { return b->IsGood(*input) && b->Value(*input) == 2; }, 30s)) << b->Journal();
    b->WaitCycles(10);
    EXPECT_TRUE(b->Status(*output).Has(PointStatus::IoError)) << "the write lost in the outage shows as good";
    EXPECT_NE(a->Value("P02"), 44);

    b->Write(*output, 45);
    EXPECT_TRUE(a->WaitForValue("P02", 45)) << b->Journal();
    EXPECT_TRUE(b->WaitForGood(*output));
}

// The client gives a write up as failed once the server has not answered it within the call's deadline; the server,
// woken up later, does not carry it out then.
TEST_F(TwoNodes, AWriteToAStoppedServerEndsOneWayOnBothSides) {
    b->Write(*output, 20);
    ASSERT_TRUE(a->WaitForValue("P02", 20)) << b->Journal();
    ASSERT_TRUE(b->WaitForGood(*output));
    const pid_t stopped = ServerOfHome(a->Home());
    ASSERT_NE(stopped, 0);
    HeldProcess held{stopped};
    ASSERT_TRUE(held);
    b->Write(*output, 21);
    const std::string failed = Cp("ошибка записи"_cp);
    EXPECT_TRUE(WaitUntil([&] { return b->Journal().find(failed) != std::string::npos; }, 15s)) << b->Journal();
    EXPECT_TRUE(b->Status(*output).Has(PointStatus::IoError));
    ASSERT_TRUE(held.Continue());
    // Awake, the server takes the write past its deadline and refuses it, or drops it with the connection that the
    // client has closed.
    const std::string refused = Cp("DValue=21.00 не выполнено"_cp);
    const std::string closed = Cp("<1> Выгружен экземпляр сервера OPC"_cp);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string log = ServerLog();
            return log.find(refused) != std::string::npos || log.find(closed) != std::string::npos;
        },
        15s))
        << ServerLog();
    a->WaitCycles(10);
    EXPECT_EQ(a->Value("P02"), 20) << "the write shown as failed was carried out";
    EXPECT_TRUE(b->Status(*output).Has(PointStatus::IoError));

    a->Write("P01", 2);
    ASSERT_TRUE(WaitUntil([&] { return b->IsGood(*input) && b->Value(*input) == 2; }, 30s)) << "reached again";
    b->Write(*output, 22);
    EXPECT_TRUE(a->WaitForValue("P02", 22)) << b->Journal();
    EXPECT_TRUE(b->WaitForGood(*output));
}

TEST_F(TwoNodes, TheInputsAndOutputsOfAKilledClientTaskAreNotLeftGood) {
    a->Write("P01", 6);
    b->Write(*output, 7);
    ASSERT_TRUE(b->WaitForValue(*input, 6)) << b->Journal();
    ASSERT_TRUE(a->WaitForValue("P02", 7));
    ASSERT_TRUE(b->WaitForGood(*input));
    ASSERT_TRUE(b->WaitForGood(*output));

    ASSERT_EQ(kill(b->Task(kOpcInput).processId, SIGKILL), 0);
    for (const PointRecord* point : {input, output, online}) {
        EXPECT_TRUE(b->WaitForStatus(*point, PointStatus::ConfigError)) << point->pointName.View();
    }
    EXPECT_THAT(b->Journal(), HasSubstr("has ended unexpectedly"));
}

TEST_F(TwoNodes, BFollowsAPointThatARenumberingMovesAndLosesOneThatIsDeleted) {
    a->Write("P01", 3);
    a->Write("P03", 4);
    ASSERT_TRUE(b->WaitForValue(*input, 3)) << b->Journal();
    ASSERT_TRUE(b->WaitForValue(*threeParts, 3));
    ASSERT_TRUE(b->WaitForGood(*spare));

    NodeConfig changed = alpha;
    NodeConfig::Remove(changed.Get<PointRecord>(1));
    NodeConfig::Remove(changed.Get<PointRecord>(3));
    changed.AddPoint("P01").euMax = 200;  // the same name under a new number
    a->Reload(changed);
    a->Write("P01", 8);
    EXPECT_TRUE(b->WaitForValue(*input, 8)) << b->Journal();
    EXPECT_TRUE(b->WaitForGood(*input));
    EXPECT_TRUE(b->WaitForValue(*threeParts, 8)) << "the item ID of three parts is resolved anew too";
    EXPECT_TRUE(b->IsGood(*threeParts));
    EXPECT_TRUE(b->WaitForStatus(*spare, PointStatus::IoError)) << "its point is gone";
}

TEST_F(TwoNodes, ARestartOfNodeAWithANewAdministratorBringsTheInputsBack) {
    a->Write("P01", 3);
    ASSERT_TRUE(b->WaitForValue(*input, 3)) << b->Journal();
    a->Stop();
    EXPECT_TRUE(b->WaitForStatus(*input, PointStatus::IoError));
    a->Start();
    a->Write("P01", 9);
    EXPECT_TRUE(WaitUntil([&] { return b->IsGood(*input) && b->Value(*input) == 9; }, 40s)) << b->Journal();
}

}  // namespace
}  // namespace velmora
