// A running node with a record or two in every table, for the viewers to look at.
#pragma once

#include "platform/os/cp1251.h"
#include "runtime/plcvm/testing/image_builder.h"
#include "tests/support/node/test_node.h"
#include "tools/viewers/tests/tool_runs.h"

namespace velmora {

constexpr int kQueueBrokerKind = 2;
constexpr int kControlManagerKind = 57;

inline const std::string kLevel = ToUtf8("Уровень"_cp);

inline Bytes SmallImage() {
    test::ImageBuilder image;
    image.Move(test::Const(7), image.Variable(100000, TBasicType::Dint));
    return image.Build();
}

// Points 1 "Уровень", 2 "Pump", 3 "1" and 4 "Setpoint", which is retained; event 1 "Alarm" on the first.
inline void AddPointsAndEvent(NodeConfig& config) {
    PointRecord& level = config.AddPoint("Уровень"_cp);
    level.description = "Бак №1"_cp;
    level.grantMask = 0x80000005;
    config.AddPoint("Pump", TBasicType::Bool);
    config.AddPoint("1", TBasicType::Dint).statControl = kRetainedStatus;
    config.AddPoint("Setpoint", TBasicType::Int).fDboper = 2;
    ConditionRecord& high =
        config.AddCondition(config.AddEvent("Alarm", EventType::Analog, level), ConditionType::GE, 80);
    high.flags = ConditionFlags::AckRequired;
    high.msgText = "Too high";
}

inline void AddProjectRows(NodeConfig& config) {
    config.AddChain({{2, "ttyS0", "Speed=9600\r\nAdminPassword=se,c=ret\r\nCOMMUNITY=secret"}, {39, 5}});
    config.AddChain({{9, "10.0.0.1"}}, DeviceGroup::DataServer);
    config.AddProgram("Main", SmallImage());
    config.AddScheme("Overview", "object Overview\r\nend\r\n");
    config.AddMedia("Horn", MediaType::Sound, AsBytes("RIFF"));
    config.Add<AggregateRecord>().aggrName = "Boiler";
    config.Add<ArchiveRecord>().params = "user_name=SYSDBA,password=sec,ret,lc_ctype=WIN1251";
    config.Add<SeverityRecord>().severity = 700;
    config.Add<StatusBitRecord>().bitMask = PointStatus::Gradient;
    config.Add<UserRecord>().passwd = "secret";
    UserRecord& hashed = config.Add<UserRecord>();
    hashed.passwd = "$1$salt$hash";
    hashed.timeMask = 0xFF000003;
}

inline NodeConfig ViewedConfig() {
    NodeConfig config;
    config.timeZone = "MSK-3";
    config.OwnNode().nodeType = NodeType::Archive;
    config.AddTask(kQueueBrokerKind, TaskGroup::Link).taskName = "broker";
    config.AddTask(kControlManagerKind, TaskGroup::Serv).taskName = "control";
    AddPointsAndEvent(config);
    AddProjectRows(config);
    return config;
}

class ViewedNode : public testing::Test {
protected:
    TestNode node{ViewedConfig()};
    ScratchFolder folder;
};

}  // namespace velmora
