// The loader's queue, with the test as its administrator.
#include <gmock/gmock.h>

#include "core/install/task_kinds.h"
#include "core/queues/message_queue.h"
#include "core/records/cfg_command.h"
#include "platform/os/bytes.h"
#include "runtime/tasks/testing/stepped_node.h"
#include "tests/support/node/row_server.h"

namespace velmora {
namespace {

class Sender {
public:
    Sender() { MqOpen(VelGetObjectName(ScratchRuntime::kAdmId, kCfgQueueObject), kMqVersion, queue_); }

    Sender& Send(CfgCommandCode code, MqKind kind = MqKind::Synchronous) {
        EXPECT_GT(MqSend(queue_, BytesOf(CfgCommand{.command = code, .source = CfgSource::Server}), kind), 0);
        return *this;
    }

    // "result source text"
    std::string Reply() {
        CfgCommand reply;
        EXPECT_TRUE(WaitUntil([&] { return MqReceive(queue_, WritableBytesOf(reply)) != 0; }));
        return StrPrintf("%d %d %s", reply.result, reply.source, reply.text);
    }

private:
    MqQueue queue_;
};

class LoaderCommands : public testing::Test {
protected:
    void SetUp() override {
        node.Shm().root->projectServers = "127.0.0.1";
        node.ListSystemTask(kTaskKindConfigLoader, "configloader");
        loader = &node.Start(kTaskKindConfigLoader, {"configloader"});
    }

    SteppedNode node;
    ChildProcess* loader = nullptr;
};

TEST_F(LoaderCommands, CommandsOfTheWrongKindAreRefused) {
    Sender sender;
    sender.Send(CfgCommandCode::Load, MqKind::Asynchronous).Send(CfgCommandCode::Save, MqKind::Asynchronous);
    EXPECT_EQ(sender.Send(CfgCommandCode::Save).Reply(), "2102 1 Command SAVE must be asynchronous type");
    EXPECT_EQ(sender.Send(CfgCommandCode{77}).Reply(), "2102 1 Command 77 is not supported");
    EXPECT_TRUE(node.WaitForJournal("Command LOAD must be synchronous type, ignored"));
    EXPECT_TRUE(node.WaitForJournal("No configuration loaded, nothing to save"));
}

TEST_F(LoaderCommands, SecondLoadIsRefusedWhileTheFirstStillGetsItsReply) {
    std::optional<RowServer> silent{std::in_place, "127.0.0.1", [](ConfCommand, std::string_view) { return Bytes{}; }};
    Sender first;
    first.Send(CfgCommandCode::Load);
    ASSERT_TRUE(node.WaitForJournal("Opening project database"));
    EXPECT_EQ(Sender{}.Send(CfgCommandCode::Load).Reply(), "2101 1 Loader is busy now");

    silent.reset();
    EXPECT_THAT(first.Reply(), testing::StartsWith("2000 1 Unable to "));
    EXPECT_THAT(first.Send(CfgCommandCode::Load).Reply(), testing::StartsWith("2000 2 Unable to connect"));
}

TEST_F(LoaderCommands, SilentServerDoesNotDelayTheStop) {
    const RowServer silent{"127.0.0.1", [](ConfCommand, std::string_view) { return Bytes{}; }};
    Sender sender;
    sender.Send(CfgCommandCode::Load);
    ASSERT_TRUE(node.WaitForJournal("Opening project database"));
    node.Send(kTaskKindConfigLoader, TaskEvt::Stop);
    EXPECT_EQ(loader->Wait(), 0);
}

}  // namespace
}  // namespace velmora
