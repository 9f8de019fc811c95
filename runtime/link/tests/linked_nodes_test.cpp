// Whole nodes of one project, each on a host of its own.
#include "runtime/link/testing/linked_nodes.h"

#include <gmock/gmock.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <regex>
#include <sstream>
#include <thread>

#include "core/log/log.h"
#include "core/points/point_liveness.h"
#include "core/queues/direct_queue.h"
#include "core/queues/link_packing.h"
#include "core/queues/link_queues.h"
#include "core/shm/cycle_limits.h"
#include "drivers/field/iec60870/tests/wire.h"
#include "runtime/link/protocol/node_packets.h"
#include "runtime/link/testing/bare_peer.h"
#include "tests/support/child_process.h"
#include "tests/support/virtual_network.h"

namespace velmora {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// Follows what a node shows of a point, on a thread of its own, and keeps each value that it shows live, in turn: what
// every port of the node would serve as good. A node that is not yet running is looked for until it is: touch it
// only once Attached.
class LiveValues {
public:
    LiveValues(TestNode& node, PointRef point)
        : watch_{[this, &node, point](const std::stop_token& stop) {
              while (!stop.stop_requested()) {
                  PointRuntime shown;
                  try {
                      shown = node.Point(point);
                      attached_ = true;
                  } catch (const std::runtime_error&) {
                      continue;
                  }
                  if (IsPointLive(shown.status, shown.time)) {
                      const std::scoped_lock lock{mutex_};
                      if (seen_.empty() || seen_.back() != shown.value) seen_.push_back(shown.value);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds{1});
              }
          }} {}

    std::vector<double> Seen() const {
        const std::scoped_lock lock{mutex_};
        return seen_;
    }
    bool Attached() const { return attached_; }

private:
    std::atomic<bool> attached_ = false;
    mutable std::mutex mutex_;
    std::vector<double> seen_;
    std::jthread watch_;  // last, so that it ends before what it fills
};

class LinkedNodes : public testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_ISOLATED();
        network.emplace();
    }

    // Their IDs and numbers count from 1. Rows that are added without more belong to the first.
    void AddNodes(int count, std::string_view environment) {
        for (int id = 1; id <= count; ++id) {
            hosts.push_back(&network->AddHost());
            NodeRecord& node = id == 1 ? project.OwnNode() : project.AddNode(id);
            node.tcpA1 = hosts.back()->Address().Text();
            node.environment = environment;
        }
    }

    TestNodeOptions On(int nodeId) const {
        return {.environment = {"VELMORA_RETRY_MS=100"}, .host = hosts[nodeId - 1]};
    }

    static void Command(TestNode& node, const DirectCommand& command) {
        const ScopedVariable home = node.Enter();
        MqQueue queue;
        ASSERT_EQ(DirectOpenQueue(node.Shm(), kMqVersion, queue), 0);
        ASSERT_GT(DirectSendMsg(queue, command), 0);
    }

    static bool HasControlLines(TestNode& node) { return node.WaitForJournal("controlmgr: Node \"Node1\" is online"); }

    // The operator's command for the point Setpoint, given on the node with pointview.
    static ProgramResult GiveSetpoint(TestNode& node, int value) {
        const ScopedVariable home = node.Enter();
        return RunProgram({"pointview", node.AdmOption(), "-L", std::to_string(value), "Setpoint"});
    }

    std::optional<VirtualNetwork> network;
    std::vector<const VirtualHost*> hosts;
    NodeConfig project;
};

TEST_F(LinkedNodes, ValuesEventsAcknowledgementsAndCommandsCrossAndQuietPeersStayOnline) {
    AddNodes(3, kNewNodeEnvironment);
    const PointRecord& level = project.AddPoint("Level");
    PointRecord& flow = project.AddPoint("Flow");
    flow.nodeNo = 3;
    const EventRecord& high = project.AddEvent("High", EventType::Analog, level);
    project.AddCondition(high, ConditionType::GE, 50).flags = ConditionFlags::AckRequired;
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    TestNode gateway{WithLinkTasks(project, 3), On(3)};

    gateway.Write(flow, 3);
    for (TestNode* node : {&plc, &station}) ASSERT_TRUE(node->WaitForValue(flow, 3)) << node->Journal();
    ASSERT_TRUE(HasControlLines(station));
    Command(station, {.code = DirectCommandCode::SetValue, .mode = kDirectLevel, .number = level.pointNo, .value = 60});
    for (TestNode* node : {&plc, &station, &gateway}) ASSERT_TRUE(node->WaitForValue(level, 60)) << node->Journal();

    const auto stateOn = [&](TestNode& node) { return node.Shm().eventRuntime[high.eventNo].state; };
    ASSERT_TRUE(WaitUntil([&] { return stateOn(station).Has(EventState::Active); })) << station.Journal();
    ASSERT_FALSE(stateOn(station).Has(EventState::Acknowledged));
    DirectCommand acknowledge{.code = DirectCommandCode::AckEvent, .number = high.eventNo, .value = 0};
    acknowledge.cookie = station.Shm().eventRuntime[high.eventNo].ackCookie;
    Command(station, acknowledge);
    EXPECT_TRUE(WaitUntil([&] { return stateOn(gateway).HasAll(EventState::Active | EventState::Acknowledged); }));

    // The third TEST comes after the time at which a silent connection would have been dropped.
    station.SetLogLevel(kEventClientKind, kLogDebug);
    const std::string test = hosts[0]->Address().Text() + ": Received packet 70 - TEST";
    for (int count = 0; count < 3; ++count) {
        ASSERT_TRUE(station.WaitForJournal(test));
        EXPECT_THAT(station.Journal(), Not(HasSubstr("is offline")));
        station.ClearJournal();
    }
    EXPECT_TRUE(station.IsGood(level));
}

// A BOOL's value travels in a bit of its packed status, which is no status: the peer's record has the value, and the
// status of the owner's record.
TEST_F(LinkedNodes, APeersBoolArrivesAsItsValueWithTheStatusThatItsOwnerShows) {
    AddNodes(2, kNewNodeEnvironment);
    const PointRecord& valve = project.AddPoint("Valve", TBasicType::Bool);
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};

    // Going FALSE changes only the value: it must travel all the same.
    for (const int value : {1, 0}) {
        plc.Write(valve, value);
        ASSERT_TRUE(station.WaitForValue(valve, value)) << station.Journal();
        ASSERT_TRUE(station.WaitForGood(valve)) << station.Journal();
        station.WaitCycles(2);  // both of its writers have had their turn since
        EXPECT_EQ(station.Status(valve), plc.Status(valve));
        EXPECT_FALSE(station.Status(valve).Has(PointStatus::BoolValue));
        EXPECT_EQ(station.Value(valve), value);
    }
}

TEST_F(LinkedNodes, HistoryOfACutReachesTheArchiveWithNoGapAndNoDuplicate) {
    constexpr int kFillers = 6000;
    AddNodes(2, "KeepAliveTimeout=3000\nConnectTimeout=500");
    PointRecord& counter = project.AddPoint("Counter");
    counter.flags = PointFlags::Archive;
    for (int i = 0; i < kFillers; ++i) project.AddPoint("Filler" + std::to_string(i));
    TestNode plc{WithLinkTasks(project, 1, "ArchiveMode=1"), On(1)};
    TestNode keeper{WithLinkTasks(project, 2, "ArchiveMode=1"), On(2)};
    int lastValue = 0;
    const auto count = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            ++lastValue;
            for (int pointNo = 1; pointNo <= 1 + kFillers; ++pointNo) plc.Write(pointNo, lastValue);
            plc.WaitCycles();
        }
    };

    // Once the queue's own buffer is full, large packets get sections of their own.
    LinkQueue queue;
    ASSERT_EQ(LinkOpenPointsQueue(plc.Shm(), kPointsQueueVersion, queue), 0);
    ASSERT_TRUE(WaitUntil([&] {
        count(1);
        return LinkSpbGetUsedPackets(queue) > 0;
    }));
    ASSERT_TRUE(keeper.WaitForValue(counter, lastValue)) << keeper.Journal();

    hosts[0]->SetConnected(false);
    count(3);
    ASSERT_TRUE(keeper.WaitForStatus(counter, PointStatus::NetError)) << keeper.Journal();
    count(6);
    hosts[0]->SetConnected(true);
    ASSERT_TRUE(keeper.WaitForValue(counter, lastValue)) << keeper.Journal();
    EXPECT_TRUE(keeper.WaitForGood(counter));

    std::vector<double> expected(lastValue);
    std::iota(expected.begin(), expected.end(), 1);
    for (TestNode* node : {&keeper, &plc}) {
        std::vector<double> values;
        const auto hasArchivedAll = [&] {
            values.clear();
            for (const ArchivedPoint& point : ArchivedPoints(node->DataFolder() / "archive")) {
                if (point.nodeId == 1 && point.value != 0) values.push_back(point.value);
            }
            return !values.empty() && values.back() == lastValue;
        };
        EXPECT_TRUE(WaitUntil(hasArchivedAll));
        EXPECT_EQ(values, expected);
    }
}

TEST_F(LinkedNodes, KilledPeerIsMarkedAndItsRestartDetected) {
    AddNodes(2, kNewNodeEnvironment);
    const PointRecord& level = project.AddPoint("Level");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    plc.Write(level, 1);
    ASSERT_TRUE(station.WaitForValue(level, 1)) << station.Journal();

    const auto started = std::chrono::system_clock::now();
    plc.Kill();
    EXPECT_TRUE(station.WaitForStatus(level, PointStatus::NetError));
    // Start times are whole seconds.
    ASSERT_TRUE(WaitUntil([&] { return std::chrono::system_clock::now() > started + std::chrono::seconds{1}; }));
    plc.Start();
    plc.Write(level, 2);
    EXPECT_TRUE(station.WaitForValue(level, 2)) << station.Journal();
    EXPECT_TRUE(station.WaitForGood(level));
    EXPECT_TRUE(station.WaitForJournal("Node RESTART detected"));
}

// The lines of a node's journal in which `pattern` is found.
std::string LinesOf(const std::string& journal, const std::regex& pattern) {
    std::string lines;
    std::istringstream text{journal};
    for (std::string line; std::getline(text, line);) {
        if (std::regex_search(line, pattern)) lines += line + '\n';
    }
    return lines;
}

// Each end of a connection drops it once it has heard nothing for the keep-alive, and when nothing else crosses it,
// hears the other end's TEST once in half of that, up to a second later. What was sent into a silent break comes at
// most a second after its end. So a break of half the keep-alive less those two seconds costs neither end, wherever
// it falls; one begun as both ends have just heard each other may last the keep-alive less the resend's second and
// one to spare; and one longer than the keep-alive by a second and one to spare costs both.
TEST_F(LinkedNodes, ABreakCostsEitherEndTheConnectionOnlyWhenItsKeepAliveRunsOut) {
    if (!std::filesystem::exists("/proc/sys/net/ipv4/tcp_rto_max_ms")) GTEST_SKIP() << "no bound on TCP's resends";
    AddNodes(2, kNewNodeEnvironment);
    const PointRecord& level = project.AddPoint("Level");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    plc.SetLogLevel(kPointServerKind, kLogDebug);
    // The station's line to the plc's data port: at the plc named after the station and the client's number. Of its
    // two ends, what they say of the connection itself: time-outs, connections made and closed.
    const auto escaped = [](const VirtualHost* host) {
        return std::regex_replace(host->Address().Text(), std::regex{"\\."}, "\\.");
    };
    const std::string serverEnd = "^nodesync: " + escaped(hosts[1]) + "/[0-9]+: ";
    const std::regex serverSays{serverEnd + "(.*timeout|Connection)"};
    const std::regex clientSays{"^nodesync: " + escaped(hosts[0]) + ": (.*timeout|Connection)"};
    const std::regex heardTest{serverEnd + "Received packet 70 - TEST$"};
    const auto heard = [&](const std::string& journal) { return !LinesOf(journal, heardTest).empty(); };
    const auto ends = [&] {
        return "at the plc:\n" + LinesOf(plc.Journal(), serverSays) + "at the station:\n" +
               LinesOf(station.Journal(), clientSays);
    };
    const auto says = [](TestNode& node, const std::regex& end, std::string_view text) {
        return WaitUntil([&] { return LinesOf(node.Journal(), end).find(text) != std::string::npos; });
    };
    int value = 1;
    plc.Write(level, value);
    ASSERT_TRUE(station.WaitForValue(level, value)) << station.Journal();

    struct Break {
        std::chrono::milliseconds length;
        bool afterTest;  // begun as the plc has heard the station's TEST, and the station the plc's value
        bool costly;
    };
    using namespace std::chrono_literals;
    using enum VirtualHost::Dropped;
    for (const Break cut : {Break{2'000ms, false, false}, Break{7'500ms, true, false}, Break{13'000ms, false, true}}) {
        SCOPED_TRACE(testing::Message() << cut.length.count() << " ms");
        plc.ClearJournal();
        station.ClearJournal();
        if (cut.afterTest) {
            ASSERT_TRUE(WaitUntil([&] { return heard(plc.Journal()); })) << ends();
            plc.Write(level, ++value);
            ASSERT_TRUE(station.WaitForValue(level, value)) << station.Journal();
        }
        // On the station's host, so that the plc's kernel does not learn of the drops and resends as over a lost link.
        hosts[1]->SetFirewalled(Everything);
        plc.Write(level, ++value);  // sent into the break, and resent until it gets through
        std::this_thread::sleep_for(cut.length);
        hosts[1]->SetFirewalled(Nothing);
        const std::size_t healed = plc.Journal().size();
        if (cut.costly) {
            EXPECT_TRUE(says(plc, serverSays, "Client timeout (10000 ms)")) << ends();
            EXPECT_TRUE(says(station, clientSays, "Server timeout (10000 ms)")) << ends();
            EXPECT_TRUE(station.WaitForValue(level, value)) << station.Journal();
            ASSERT_TRUE(station.WaitForGood(level)) << station.Journal();
            continue;
        }
        // Once each end has heard the other after the heal, neither can time out for the break any more.
        EXPECT_TRUE(WaitUntil([&] { return station.Point(level).value == value && station.IsGood(level); },
                              std::chrono::seconds{5}))
            << ends();
        ASSERT_TRUE(WaitUntil([&] { return heard(plc.Journal().substr(healed)); })) << ends();
        EXPECT_THAT(ends(), Not(testing::ContainsRegex("timeout|Connection closed")));
    }
}

// What the station serves of a peer that goes away, silent or killed, is shown good on none of its ports: IEC
// 60870-5-104 says that the value is only old in its report of the moment and in interrogations, Modbus refuses it.
TEST_F(LinkedNodes, APeersValueThatLosesItsLinkIsShownGoodOnNoPortOfTheStation) {
    constexpr int kIecGate = 76;
    constexpr int kModbusGate = 39;
    AddNodes(2, kNewNodeEnvironment);
    const PointRecord& level = project.AddPoint("Level");
    NodeConfig served = WithLinkTasks(project, 2);
    served.AddTask(kIecGate, TaskGroup::Serv);
    served.AddTask(kModbusGate, TaskGroup::Serv);
    NodeConfig::Publish(level, served.AddChain({{9}, {2504, "Server"}, {2613, 7}}, DeviceGroup::DataServer));
    NodeConfig::Publish(level,
                        served.AddChain({{9}, {13, "Server", "UnitID=1"}, {1100, 40001}}, DeviceGroup::DataServer));
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{served, On(2)};
    plc.Write(level, 1.5);
    ASSERT_TRUE(station.WaitForValue(level, 1.5)) << station.Journal();

    // The masters are on the station's host; the switch is on this one.
    const auto modbusRead = [&] {
        const HostVisit onStation = hosts[1]->Enter();
        const ProgramResult read = RunProgram({"mbpoll", "-1", "-t", "4", "-r", "1", "127.0.0.1"});
        return read.output + read.errors;
    };
    EXPECT_TRUE(WaitUntil([&] { return modbusRead().find("[1]: \t2") != std::string::npos; })) << modbusRead();
    std::optional<iec60870::Wire> master;
    {
        const HostVisit onStation = hosts[1]->Enter();
        master.emplace();
    }
    iec60870::Wire& wire = *master;
    ASSERT_TRUE(wire.Start());
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 00");

    // A silent break is seen when the keep-alive runs out; the heal brings the value back good.
    // Each confirmation keeps the station from taking the wait for a lost connection.
    wire.Confirm();
    hosts[0]->SetConnected(false);
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 40") << station.Journal();
    wire.Confirm();
    EXPECT_THAT(modbusRead(), HasSubstr("Slave device or server failure"));
    hosts[0]->SetConnected(true);
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 00") << station.Journal();
    wire.Confirm();

    plc.Kill();
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 40") << station.Journal();
    EXPECT_TRUE(station.Status(level).Has(PointStatus::NetError));
    EXPECT_THAT(wire.Ask("64 01 06 00 01 00 00 00 00 14"), testing::StartsWith("64 01 07"));
    EXPECT_EQ(wire.Next(), "0D 01 14 00 01 00 07 00 00 00 00 C0 3F 40");
    EXPECT_THAT(modbusRead(), HasSubstr("Slave device or server failure"));
    const ScopedVariable home = station.Enter();
    EXPECT_THAT(RunProgram({"pointview", "-V", "0", "Level"}).output, HasSubstr("NET"));
}

// What the station kept of a peer's point stands for the present only once the peer has sent again: after a heal its
// queue gives what changed meanwhile, and a restarted peer its values of the new run. Until then no port shows it good.
TEST_F(LinkedNodes, AKeptValueIsNotShownLiveAfterAHealOrARestartOfItsOwnerBeforeTheOwnerHasSentAgain) {
    constexpr int kSlowCycleMs = 1000;  // so that the station is online for a while before the peer's next packet
    AddNodes(2, "KeepAliveTimeout=2000\nConnectTimeout=500");
    const PointRecord& level = project.AddPoint("Level");
    NodeConfig plcConfig = WithLinkTasks(project, 1);
    plcConfig.OwnNode().cycleSize = kSlowCycleMs;
    TestNodeOptions plcOptions = On(1);
    plcOptions.adminArguments = {"-z2"};  // a node serves from its start, and sends from its first cycle on
    TestNode plc{plcConfig, plcOptions};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    plc.Write(level, 1);
    ASSERT_TRUE(station.WaitForValue(level, 1)) << station.Journal();
    const auto isLiveWith = [&](double value) {
        return WaitUntil([&] {
            const PointRuntime shown = station.Point(level);
            return shown.value == value && IsPointLive(shown.status, shown.time);
        });
    };

    hosts[0]->SetConnected(false);
    ASSERT_TRUE(station.WaitForStatus(level, PointStatus::NetError)) << station.Journal();
    {
        const LiveValues healed{station, level};
        plc.Write(level, 2);
        hosts[0]->SetConnected(true);
        EXPECT_TRUE(isLiveWith(2)) << station.Journal();
        EXPECT_THAT(healed.Seen(), Not(Contains(1))) << station.Journal();
    }

    // A peer that has nothing new after a heal still answers the station's question for its present state.
    hosts[0]->SetConnected(false);
    ASSERT_TRUE(station.WaitForStatus(level, PointStatus::NetError)) << station.Journal();
    hosts[0]->SetConnected(true);
    EXPECT_TRUE(isLiveWith(2)) << station.Journal();

    plc.Kill();
    ASSERT_TRUE(station.WaitForStatus(level, PointStatus::NetError)) << station.Journal();
    const LiveValues restarted{station, level};
    plc.Start();
    plc.Write(level, 3);
    EXPECT_TRUE(isLiveWith(3)) << station.Journal();
    EXPECT_THAT(restarted.Seen(), Not(Contains(2))) << station.Journal();
}

// An archiving station goes on after its place in the peer's history, and a peer whose cycle stands across the heal
// has nothing after it, though its line answers: the station asks for the present state, and silence is no answer.
TEST_F(LinkedNodes, AKeptValueIsNotShownLiveAfterAHealWhileItsOwnersCycleStands) {
    constexpr int kQuietCycles = 5000 / NodeConfig::kDefaultCycleMs;  // far beyond what a running peer takes to send
    AddNodes(2, "KeepAliveTimeout=2000\nConnectTimeout=500");
    const PointRecord& level = project.AddPoint("Level");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2, "ArchiveMode=1"), On(2)};
    plc.Write(level, 1);
    ASSERT_TRUE(station.WaitForValue(level, 1)) << station.Journal();
    ASSERT_TRUE(station.WaitForGood(level)) << station.Journal();

    HeldProcess administrator{plc.Administrator().Id()};
    ASSERT_TRUE(administrator);
    station.WaitCycles(4);  // what the peer had sent has come
    hosts[0]->SetConnected(false);
    ASSERT_TRUE(station.WaitForStatus(level, PointStatus::NetError)) << station.Journal();
    {
        const LiveValues stood{station, level};
        station.ClearJournal();
        hosts[0]->SetConnected(true);
        EXPECT_TRUE(station.WaitForJournal("nodesync: Node \"Node1\" is online")) << station.Journal();
        station.WaitCycles(kQuietCycles);
        EXPECT_THAT(stood.Seen(), testing::IsEmpty()) << station.Journal();
        EXPECT_TRUE(station.Status(level).Has(PointStatus::NetError));
    }
    ASSERT_TRUE(administrator.Continue());
    EXPECT_TRUE(station.WaitForGood(level)) << station.Journal();
    EXPECT_EQ(station.Value(level), 1);
}

// A peer whose administrator is held keeps its processes and its line, and its values stand still: the station marks
// them as cut off once the peer's cycle has stood for longer than a healthy one can, and shows them again once it goes
// on.
TEST_F(LinkedNodes, APeersValuesAreNotShownLiveWhileItsAdministratorIsHeld) {
    AddNodes(2, "KeepAliveTimeout=2000\nConnectTimeout=500\nHangTime=1000");
    const PointRecord& level = project.AddPoint("Level");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    plc.Write(level, 1);
    ASSERT_TRUE(station.WaitForValue(level, 1)) << station.Journal();
    ASSERT_TRUE(station.WaitForGood(level)) << station.Journal();
    plc.SetLogLevel(kPointServerKind, kLogInfo);

    const auto longest = std::chrono::milliseconds{LongestCycleStandstill(plc.Shm())};
    const int administrator = plc.Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    EXPECT_TRUE(
        WaitUntil([&] { return station.Status(level).Has(PointStatus::NetError); }, Deadline{longest + kPatience}))
        << station.Journal();
    EXPECT_TRUE(plc.WaitForJournal("The work cycle stands still, the connection is ended")) << plc.Journal();

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(station.WaitForGood(level)) << station.Journal();
    EXPECT_EQ(station.Value(level), 1);
    plc.Write(level, 2);
    EXPECT_TRUE(station.WaitForValue(level, 2)) << station.Journal();
}

// Nothing renews a peer's values while its queue manager is down: the station marks them as cut off, and shows them
// again once another has taken its place. The peer's administrator is held meanwhile, so that it starts none before the
// station has been seen to mark them, however long a loaded machine takes for that.
TEST_F(LinkedNodes, APeersValuesAreNotShownLiveWhileItsQueueManagerIsDown) {
    AddNodes(2, "KeepAliveTimeout=2000\nConnectTimeout=500");
    const PointRecord& level = project.AddPoint("Level");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    plc.Write(level, 1);
    ASSERT_TRUE(station.WaitForValue(level, 1)) << station.Journal();
    ASSERT_TRUE(station.WaitForGood(level)) << station.Journal();
    ASSERT_TRUE(plc.WaitForJournal("nodesync: Node \"Node2\" is online")) << plc.Journal();
    plc.SetLogLevel(kPointServerKind, kLogInfo);

    const Process queueManager = Process::Open(plc.Task(kQueueBrokerKind).processId);
    HeldProcess administrator{plc.Administrator().Id()};
    ASSERT_TRUE(administrator);
    queueManager.Kill();
    ASSERT_TRUE(queueManager.WaitForEnd(kPatience));
    EXPECT_TRUE(station.WaitForStatus(level, PointStatus::NetError)) << station.Journal();
    // Its cycle stands too, which would end the connections later on: here it is the queue manager that ends them.
    EXPECT_TRUE(plc.WaitForJournal("The queue manager is down, the connection is ended")) << plc.Journal();

    // The administrator starts another in its place.
    ASSERT_TRUE(administrator.Continue());
    EXPECT_TRUE(station.WaitForGood(level)) << station.Journal();
    EXPECT_EQ(station.Value(level), 1);
    plc.Write(level, 2);
    EXPECT_TRUE(station.WaitForValue(level, 2)) << station.Journal();
}

// A command given on the station for the PLC's point ends one of two ways that whoever gave it sees: carried out, or
// reported as not carried out; and one so reported is not carried out once the link is back.
TEST_F(LinkedNodes, ACommandForAPeersPointIsCarriedOutOrReportedNotCarriedOutWhereItWasGiven) {
    AddNodes(2, kNewNodeEnvironment);
    const PointRecord& setpoint = project.AddPoint("Setpoint");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    ASSERT_TRUE(HasControlLines(station)) << station.Journal();
    const auto give = [&](int value) { return GiveSetpoint(station, value); };
    const ProgramResult carried = give(1);
    EXPECT_EQ(carried.exitCode, 0) << carried.output;
    EXPECT_TRUE(plc.WaitForValue(setpoint, 1)) << plc.Journal();

    // Both ways, then only the PLC's answers: in neither is the command carried out, even once the link is back.
    using enum VirtualHost::Dropped;
    int value = 1;
    for (const VirtualHost::Dropped dropped : {Everything, Outgoing}) {
        hosts[0]->SetFirewalled(dropped);
        const ProgramResult cut = give(++value);
        EXPECT_EQ(cut.exitCode, 1) << station.Journal();
        EXPECT_THAT(cut.output,
                    HasSubstr("Command for point 1 failed: Not carried out: no confirmation from node 1 in time"));
        hosts[0]->SetFirewalled(Nothing);
        const int healed = ++value;
        EXPECT_TRUE(WaitUntil([&] { return give(healed).exitCode == 0; })) << station.Journal();
        EXPECT_TRUE(plc.WaitForValue(setpoint, healed));
        EXPECT_THAT(plc.Journal(), Not(HasSubstr(StrPrintf("point 1, value %d, type LEVEL", healed - 1))));
    }

    plc.Kill();
    ASSERT_TRUE(station.WaitForJournal("controlmgr: Node \"Node1\" is offline")) << station.Journal();
    const ProgramResult away = give(++value);
    EXPECT_EQ(away.exitCode, 1);
    EXPECT_THAT(away.output, HasSubstr("Command for point 1 failed: Not sent: no connection to node 1"));
}

// The owner carries a command out and its answer is lost, or the command's COMMIT is: the station cannot tell which,
// says so and nothing else, and asks once the link is back. The owner tells it from what it keeps of the commands it
// was told to carry out, and the station's journal has the truth.
TEST_F(LinkedNodes, ACommandWhoseAnswerIsLostIsFoundOutOnceTheLinkIsBack) {
    AddNodes(2, kNewNodeEnvironment);
    const PointRecord& setpoint = project.AddPoint("Setpoint");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    ASSERT_TRUE(HasControlLines(station)) << station.Journal();
    const auto give = [&](int value) { return GiveSetpoint(station, value); };
    ASSERT_EQ(give(1).exitCode, 0) << station.Journal();
    ASSERT_TRUE(plc.WaitForValue(setpoint, 1));

    // OUTCOME (2016) with TAKEN (1) from the owner; COMMIT (2017) to it.
    constexpr std::string_view kCarriedOutAnswer = "tcp sport 8712 @ih,0,32 0xe0070000 @ih,96,32 0x01000000";
    constexpr std::string_view kCommit = "tcp dport 8712 @ih,0,32 0xe1070000";
    const struct {
        bool incoming;
        std::string_view match;
        int value, shown;
        std::string_view found;
    } cases[] = {{false, kCarriedOutAnswer, 2, 2, "found: carried out by node 1"},
                 {true, kCommit, 3, 2, "found: not carried out by node 1"}};
    for (const auto& [incoming, match, value, shown, found] : cases) {
        hosts[0]->DropMatching(incoming, match);
        const ProgramResult lost = give(value);
        EXPECT_EQ(lost.exitCode, 1) << lost.output;
        EXPECT_THAT(lost.output, HasSubstr("Command for point 1: Not confirmed: node 1 did not answer in time whether "
                                           "it carried it out"));
        hosts[0]->SetFirewalled(VirtualHost::Dropped::Nothing);
        const std::string outcome = StrPrintf("Outcome of SET VALUE %d for point 1 %s", value, found);
        EXPECT_TRUE(station.WaitForJournal(outcome)) << station.Journal();
        EXPECT_TRUE(plc.WaitForValue(setpoint, shown));
    }
    EXPECT_EQ(plc.Value(setpoint), 2) << plc.Journal();
    EXPECT_THAT(station.Journal(), Not(HasSubstr("Unable to redirect")));
    EXPECT_THAT(station.Journal(), HasSubstr("may or may not have been carried out"));
}

// The owner says "carried out" only from the turn that has carried the command out: not while its cycle stands, nor
// once its administrator is gone, and what it has given up is not carried out when the cycle goes on.
TEST_F(LinkedNodes, ACommandIsNotReportedCarriedOutByAnOwnerWhoseCycleHasStopped) {
    AddNodes(2, kNewNodeEnvironment);
    const PointRecord& setpoint = project.AddPoint("Setpoint");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    ASSERT_TRUE(HasControlLines(station)) << station.Journal();
    const auto give = [&](int value, TestNode* on = nullptr) {
        TestNode& node = on ? *on : station;
        const ScopedVariable home = node.Enter();
        return RunProgram({"pointview", node.AdmOption(), "-L", std::to_string(value), "Setpoint"});
    };
    ASSERT_EQ(give(1).exitCode, 0) << station.Journal();
    ASSERT_TRUE(plc.WaitForValue(setpoint, 1));

    // Held up at once, before the owner could see its cycle stand: the command waits for a turn that does not come.
    HeldProcess administrator{plc.Administrator().Id()};
    ASSERT_TRUE(administrator);
    const ProgramResult held = give(2);
    EXPECT_EQ(held.exitCode, 1) << held.output << plc.Journal();
    EXPECT_THAT(held.output, HasSubstr("Command for point 1 failed: Refused by node 1"));
    const ProgramResult local = give(2, &plc);
    EXPECT_EQ(local.exitCode, 1) << local.output << plc.Journal();
    ASSERT_TRUE(administrator.Continue());
    EXPECT_TRUE(plc.WaitForJournal("commands are not carried out, the work cycle does not run")) << plc.Journal();
    plc.WaitCycles(3);
    EXPECT_EQ(plc.Value(setpoint), 1) << plc.Journal();

    plc.Administrator().Signal(SIGKILL);
    const ProgramResult orphaned = give(3);
    EXPECT_EQ(orphaned.exitCode, 1) << orphaned.output << plc.Journal();
    EXPECT_EQ(plc.Value(setpoint), 1);
}

// A node that takes a command for a point that it knows to be a third node's passes it on, and says "carried out" only
// when the owner has: here the station still takes the point for the relay's.
TEST_F(LinkedNodes, ACommandPassedOnToAThirdNodeIsReportedAsItsOwnerEndedIt) {
    AddNodes(3, kNewNodeEnvironment);
    const int pointNo = project.AddPoint("Setpoint").pointNo;
    project.Get<PointRecord>(pointNo).nodeNo = 3;
    NodeConfig stationView = project;
    stationView.Get<PointRecord>(pointNo).nodeNo = 2;
    const PointRecord& setpoint = project.Get<PointRecord>(pointNo);
    TestNode owner{WithLinkTasks(project, 3), On(3)};
    TestNode relay{WithLinkTasks(project, 2), On(2)};
    TestNode station{WithLinkTasks(stationView, 1), On(1)};
    ASSERT_TRUE(relay.WaitForJournal("controlmgr: Node \"Node3\" is online")) << relay.Journal();
    ASSERT_TRUE(station.WaitForJournal("controlmgr: Node \"Node2\" is online")) << station.Journal();
    const auto give = [&](int value) { return GiveSetpoint(station, value); };
    const ProgramResult carried = give(1);
    EXPECT_EQ(carried.exitCode, 0) << carried.output << relay.Journal();
    EXPECT_TRUE(owner.WaitForValue(setpoint, 1)) << owner.Journal();
    EXPECT_THAT(relay.Journal(), HasSubstr("point 1, value 1, type LEVEL: Redirected to node 3"));

    HeldProcess administrator{owner.Administrator().Id()};
    ASSERT_TRUE(administrator);
    const ProgramResult held = give(2);
    EXPECT_EQ(held.exitCode, 1) << held.output << relay.Journal();
    EXPECT_THAT(held.output, HasSubstr("Command for point 1 failed: Refused by node 2"));
    ASSERT_TRUE(administrator.Continue());
    owner.WaitCycles(3);
    EXPECT_EQ(owner.Value(setpoint), 1) << owner.Journal();
}

// A node that passes a command on to an owner of the previous generation, which confirms nothing, cannot tell the
// station how it ended: the station says so, and does not say that it was refused.
TEST_F(LinkedNodes, ACommandPassedOnToAnOwnerThatConfirmsNothingIsReportedNotConfirmed) {
    AddNodes(3, kNewNodeEnvironment);
    // The serving node's keep-alive, which the bare owner never sends.
    project.Get<NodeRecord>(3).environment = "DirectPort=8712\nKeepAliveTimeout=60000";
    const int pointNo = project.AddPoint("Setpoint").pointNo;
    project.Get<PointRecord>(pointNo).nodeNo = 3;
    NodeConfig stationView = project;
    stationView.Get<PointRecord>(pointNo).nodeNo = 2;
    const ListeningSocket listener = [&] {
        const HostVisit visit = hosts[2]->Enter();
        return ListeningSocket::Listen({hosts[2]->Address(), 8712});
    }();
    TestNode relay{WithLinkTasks(project, 2), On(2)};
    TestNode station{WithLinkTasks(stationView, 1), On(1)};
    const BarePeer owner = BarePeer::CalledAt(listener);
    EXPECT_EQ(owner.Receive(12), "3C 00 00 00 0C 00 00 00 0A 00 00 00");
    owner.Send(BytesOf(NodeStatePacket{.protocol = 8, .startTime = 1, .project = project.projectGuid}));
    ASSERT_TRUE(relay.WaitForJournal("controlmgr: Node \"Node3\" is online")) << relay.Journal();
    ASSERT_TRUE(station.WaitForJournal("controlmgr: Node \"Node2\" is online")) << station.Journal();

    const ProgramResult given = GiveSetpoint(station, 5);
    EXPECT_EQ(HexText(BytesOf(owner.Receive<NodeDirectPacket>().command)),
              HexText(BytesOf(DirectCommand{
                  .code = DirectCommandCode::SetValue, .mode = kDirectLevel, .number = pointNo, .value = 5})));
    EXPECT_EQ(given.exitCode, 1) << given.output << relay.Journal();
    EXPECT_THAT(given.output, HasSubstr("Command for point 1: Not confirmed: node 2 did not answer in time "
                                        "whether it carried it out"));
    EXPECT_THAT(relay.Journal(), HasSubstr("may or may not have been carried out, left unanswered"));
}

TEST_F(LinkedNodes, ThePointsOfAKilledSynchronisationTaskAreNotLeftGood) {
    AddNodes(2, kNewNodeEnvironment);
    const PointRecord& level = project.AddPoint("Level");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    plc.Write(level, 1);
    ASSERT_TRUE(station.WaitForValue(level, 1)) << station.Journal();
    ASSERT_TRUE(station.WaitForGood(level));

    ASSERT_EQ(kill(station.Task(kPointClientKind).processId, SIGKILL), 0);
    EXPECT_TRUE(station.WaitForStatus(level, PointStatus::ConfigError)) << station.Journal();
    // The administrator journals the marks once it has made them: the status can be seen first.
    EXPECT_TRUE(station.WaitForJournal("has ended unexpectedly, 1 points it kept are marked CFG")) << station.Journal();
    EXPECT_FALSE(plc.Status(level).Has(PointStatus::ConfigError)) << "the node that owns the point lost it";
}

// The station holds its POINTS queue, so that its queue manager can pass the last values received from the peer on
// only after the synchronisation task has stopped and marked its inputs.
TEST_F(LinkedNodes, ValuesPassedOnAfterTheSynchronisationTaskHasStoppedLeaveItsInputsMarked) {
    AddNodes(2, kNewNodeEnvironment);
    const PointRecord& level = project.AddPoint("Level");
    NodeConfig config = project.SeenFrom(2);
    config.AddTask(kPointClientKind, TaskGroup::Input);
    TaskRecord& broker = config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    broker.waitMode = TaskWaitMode::Soft;
    broker.waitTime = 50;  // ms; the cycle goes on without it
    // Its turns read the POINTS queue, and this node serves no points of its own.
    config.AddTask(kPointServerKind, TaskGroup::Link).waitMode = TaskWaitMode::None;
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{config, On(2)};
    plc.Write(level, 1);
    ASSERT_TRUE(station.WaitForValue(level, 1)) << station.Journal();
    LinkQueue points;
    {
        const ScopedVariable home = station.Enter();
        ASSERT_EQ(LinkOpenPointsQueue(station.Shm(), kPointsQueueVersion, points), 0);
    }

    double last = 0;
    const auto passedOn = [&] {
        bool found = false;
        for (LinkPacket packet; LinkGetPointsPacket(points, &last, packet) > 0;) {
            ForEachPackedPoint(packet.Bytes(), [&](int number, const PointRuntime& point) {
                found = found || (number == level.pointNo && double{point.value} == 2);
            });
        }
        return found;
    };
    {
        const LinkQueueLock held{points};
        plc.Write(level, 2);
        // The task takes a value into the table only after it has put it into HISTORY.
        ASSERT_TRUE(station.WaitForValue(level, 2)) << station.Journal();
        const Process task = Process::Open(station.Task(kPointClientKind).processId);
        station.Signal(kPointClientKind, TaskEvt::Stop);
        ASSERT_TRUE(task.WaitForEnd(kPatience)) << station.Journal();
        ASSERT_TRUE(station.Status(level).Has(PointStatus::NetError));
    }
    ASSERT_TRUE(WaitUntil(passedOn)) << station.Journal();
    EXPECT_TRUE(station.Status(level).Has(PointStatus::NetError));
}

// The new owner sends a point that it has been given only as it changes, and each node takes it only from its owner.
TEST_F(LinkedNodes, APointGivenToAnotherNodeIsLiveAgainWhicheverNodeSwitchesFirst) {
    AddNodes(3, kNewNodeEnvironment);
    PointRecord& moved = project.AddPoint("Moved");
    moved.nodeNo = 2;
    TestNode station{WithLinkTasks(project, 1), On(1)};
    TestNode former{WithLinkTasks(project, 2), On(2)};
    TestNode taker{WithLinkTasks(project, 3), On(3)};
    const auto switchOver = [&](std::initializer_list<std::pair<TestNode*, int>> nodes) {
        for (const auto& [node, nodeId] : nodes) node->Reload(WithLinkTasks(project, nodeId));
    };
    const auto isLive = [&](double value) {
        return WaitUntil([&] { return station.Value(moved) == value && station.IsGood(moved); });
    };
    former.Write(moved, 5);
    ASSERT_TRUE(isLive(5)) << station.Journal();
    ASSERT_TRUE(taker.WaitForValue(moved, 5));

    // The owner-to-be switches first, and its change comes before the station has switched.
    moved.nodeNo = 3;
    switchOver({{&taker, 3}});
    station.SetLogLevel(kPointClientKind, kLogDebug);
    taker.Write(moved, 7);
    ASSERT_TRUE(station.WaitForJournal("of other nodes than the sender's dropped")) << station.Journal();
    switchOver({{&former, 2}, {&station, 1}});
    EXPECT_TRUE(isLive(7)) << station.Journal();

    // The station switches first: the point is cut off until its owner has switched too.
    moved.nodeNo = 2;
    switchOver({{&station, 1}});
    EXPECT_TRUE(station.WaitForStatus(moved, PointStatus::NetError));
    switchOver({{&former, 2}});
    EXPECT_TRUE(isLive(7)) << station.Journal();
    switchOver({{&taker, 3}});
    former.Write(moved, 9);
    EXPECT_TRUE(isLive(9)) << station.Journal();
}

TEST_F(LinkedNodes, NodeOfAnotherProjectIsReadAndWrittenAsADevice) {
    AddNodes(1, kNewNodeEnvironment);
    const PointRecord& level = project.AddPoint("Level");
    const PointRecord& setpoint = project.AddPoint("Setpoint");
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    plc.Write(level, 42);

    NodeConfig config;
    config.projectGuid = "{7E570000-0000-4000-8000-000000000002}";
    config.AddTask(72, TaskGroup::Input);
    config.AddTask(73, TaskGroup::Output);
    config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    DeviceRecord& peer = config.AddChain({{9}, {2401, hosts[0]->Address().Text(), "KeepAliveTimeout=10000"}});
    const PointRecord& online = config.AddDiagnostic("Online", peer);
    const PointRecord& input = config.AddInput("In", TBasicType::Lreal, config.AddDevice(peer, {151, level.pointNo}));
    const PointRecord& output =
        config.AddOutput("Out", TBasicType::Lreal, config.AddDevice(peer, {151, setpoint.pointNo}));
    TestNode reader{config, {.environment = {"VELMORA_RETRY_MS=100"}}};

    ASSERT_TRUE(reader.WaitForValue(online, 1)) << reader.Journal();
    EXPECT_TRUE(reader.WaitForValue(input, 42));
    reader.Write(output, 7);
    EXPECT_TRUE(plc.WaitForValue(setpoint, 7)) << plc.Journal();

    // The peer does not send the value again, so the reload must keep it.
    const PointRecord& twin = config.AddInput("Twin", TBasicType::Lreal, config.AddDevice(peer, {151, level.pointNo}));
    reader.Reload(config);
    EXPECT_TRUE(reader.WaitForValue(twin, 42));

    plc.Kill();
    EXPECT_TRUE(reader.WaitForValue(online, 0));
    EXPECT_TRUE(reader.WaitForStatus(input, PointStatus::IoError));
    EXPECT_TRUE(reader.WaitForStatus(output, PointStatus::IoError));
}

}  // namespace
}  // namespace velmora
