// The rights of the operator's commands are checked before anything reaches the control queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/queues/direct_queue.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/tests/fake_station.h"

using namespace velmora;

namespace {

class CommandRights : public testing::Test {
protected:
    CommandRights() {
        Station().shm->root->admId = 800 + static_cast<int>(::getpid() % 90);
        station.AddPoint(1, 11);
        station.events[1].eventNo = 1;
        station.Loaded();
        created = DirectCreateQueue(Station().Tables(), kMqVersion, manager) >= 0;
    }

    ~CommandRights() override {
        if (Station().directOpen) DirectCloseQueue(Station().directQueue);
        Station().directOpen = false;
        if (created) DirectCloseQueue(manager);
    }

    std::vector<DirectCommand> Received() {
        std::vector<DirectCommand> commands;
        DirectCommand command;
        while (DirectReceiveMsg(manager, command, 0) > 0) commands.push_back(command);
        return commands;
    }

    bool Ask(TRuntimeRequest& request) { return frame->RuntimeRequest(scheme, request); }

    test::FakeStation station;
    MqQueue manager;
    bool created = false;
    Owned<TMsFrame> frame = NewOwned<TMsFrame>();
    TScheme& scheme = *New<TScheme>(frame.Get());
};

TEST_F(CommandRights, WithoutTheRightNothingIsQueued) {
    ASSERT_TRUE(created);
    UserRecord& user = station.AddUser(2, "operator", "1234");
    user.grantMask1 = 0;
    LogonUser(2);
    RtSendValue send;
    send.pointNumber = 1;
    send.setValueType = 1;
    send.valueType = TBasicType::Lreal;
    send.value = TBasicValue::FromFloat64(5);
    RtSendStatus status;
    status.pointNumber = 1;
    status.mask = 0xFFFFFFFF;
    RtAckEvent ack;
    ack.eventId = 1;
    ack.cookie = 4;
    EXPECT_FALSE(Ask(send));
    EXPECT_FALSE(Ask(status));
    EXPECT_FALSE(Ask(ack));
    EXPECT_EQ(station.boxes.size(), 3U);
    EXPECT_TRUE(Received().empty());

    user.grantMask1 =
        static_cast<std::uint32_t>(UserRight::SendValues) | static_cast<std::uint32_t>(UserRight::AckEvents);
    LogonUser(2);
    EXPECT_TRUE(Ask(send));
    EXPECT_TRUE(Ask(status));
    EXPECT_TRUE(Ask(ack));
    const std::vector<DirectCommand> commands = Received();
    ASSERT_EQ(commands.size(), 3U);
    EXPECT_EQ(commands[0].value, 5);
    EXPECT_EQ(commands[0].mode, kDirectLevel);
    EXPECT_EQ(commands[1].statusMask, 0x3F0000U);
    EXPECT_EQ(commands[1].mode, kDirectStatusSet);
    EXPECT_EQ(commands[2].mode, 2);
}

}  // namespace
