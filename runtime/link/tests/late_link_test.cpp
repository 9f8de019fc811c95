// A peer's values over a link that delivers, but later and later: TCP keeps such a connection alive, so only the age
// of what comes can tell that it no longer stands for the present.
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/points/point_liveness.h"
#include "runtime/link/testing/linked_nodes.h"
#include "tests/support/child_process.h"
#include "tests/support/virtual_network.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The data port of a peer as a host reaches it: its connections are turned, on that host, to a relay that passes on
// what the peer sends only after the delay of the moment. What the host sends goes on at once.
class LateLink {
public:
    LateLink(const VirtualHost& host, const IpAddress& peer, int port) : host_{host} {
        const std::string rule =
            "add table ip late\n"
            "add chain ip late out { type nat hook output priority -100; }\n"
            "add rule ip late out meta mark != " +
            std::to_string(kOwnMark) + " ip daddr " + peer.Text() + " tcp dport " + std::to_string(port) +
            " dnat to 127.0.0.1:" + std::to_string(kRelayPort) + "\n";
        const HostVisit visit = host.Enter();
        listener_ = Socket();
        const sockaddr_in local = Address(htonl(INADDR_LOOPBACK), kRelayPort);
        const int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(listener_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || listen(listener_, 4) != 0)
            throw std::runtime_error{"the relay cannot listen"};
        if (RunProgram({"/usr/sbin/nft", "-f", "-"}, rule).exitCode != 0) throw std::runtime_error{"nft"};
        peer_ = Address(htonl(peer.value), port);
        relay_ = std::jthread{[this](const std::stop_token& stop) { Relay(stop); }};
    }

    ~LateLink() {
        relay_.request_stop();
        relay_.join();
        close(listener_);
        const HostVisit visit = host_.Enter();
        RunProgram({"/usr/sbin/nft", "delete", "table", "ip", "late"});
    }

    void SetDelay(std::chrono::milliseconds delay) { delay_ = delay; }

private:
    static constexpr int kRelayPort = 18710;
    static constexpr int kOwnMark = 0x77;

    static int Socket() {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw std::runtime_error{"socket"};
        return fd;
    }

    static sockaddr_in Address(std::uint32_t networkOrder, int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = networkOrder;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    // One connection at a time, as the node's line makes them.
    void Relay(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            const int near = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (near < 0) continue;
            const int far = Socket();
            setsockopt(far, SOL_SOCKET, SO_MARK, &kOwnMark, sizeof kOwnMark);
            if (connect(far, reinterpret_cast<const sockaddr*>(&peer_), sizeof peer_) == 0) Pass(stop, near, far);
            close(far);
            close(near);
        }
    }

    void Pass(const std::stop_token& stop, int near, int far) {
        std::deque<std::pair<Clock::time_point, std::vector<std::byte>>> held;  // from the peer, as it came
        std::array<std::byte, 65536> buffer;
        while (!stop.stop_requested()) {
            std::array<pollfd, 2> ready{pollfd{near, POLLIN, 0}, pollfd{far, POLLIN, 0}};
            poll(ready.data(), ready.size(), 10);
            if (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = recv(near, buffer.data(), buffer.size(), 0);
                if (got <= 0 || send(far, buffer.data(), static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) return;
            }
            if (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = recv(far, buffer.data(), buffer.size(), 0);
                if (got <= 0) return;
                held.emplace_back(Clock::now(), std::vector<std::byte>(buffer.begin(), buffer.begin() + got));
            }
            while (!held.empty() && held.front().first + delay_.load() <= Clock::now()) {
                const std::vector<std::byte>& due = held.front().second;
                if (send(near, due.data(), due.size(), MSG_NOSIGNAL) != std::ssize(due)) return;
                held.pop_front();
            }
        }
    }

    const VirtualHost& host_;
    int listener_ = -1;
    sockaddr_in peer_{};
    std::atomic<std::chrono::milliseconds> delay_{0ms};
    std::jthread relay_;  // last, so that it ends before what it uses
};

// What a node shows of a point whose value is the time at which its owner wrote it, in ms since `epoch`: how old the
// oldest value was that it showed live, and whether it marked the point meanwhile.
class Ages {
public:
    Ages(TestNode& node, PointRef point, Clock::time_point epoch)
        : watch_{[this, &node, point, epoch](const std::stop_token& stop) {
              while (!stop.stop_requested()) {
                  const PointRuntime shown = node.Point(point);
                  const double now = std::chrono::duration<double, std::milli>(Clock::now() - epoch).count();
                  if (IsPointLive(shown.status, shown.time)) {
                      oldest_ = std::max(oldest_.load(), now - shown.value);
                  } else if (shown.status.Has(PointStatus::NetError)) {
                      marked_ = true;
                  }
                  std::this_thread::sleep_for(10ms);
              }
          }} {}

    double OldestMs() const { return oldest_; }
    bool Marked() const { return marked_; }

private:
    std::atomic<double> oldest_ = 0;
    std::atomic<bool> marked_ = false;
    std::jthread watch_;
};

constexpr auto kWritePeriod = 100ms;

std::string KeepAliveOf(int keepAliveMs) {
    return "KeepAliveTimeout=" + std::to_string(keepAliveMs) + "\nConnectTimeout=500";
}

// Two nodes of one project, each on a host of its own.
struct NodePair {
    explicit NodePair(int keepAliveMs) {
        project.OwnNode().tcpA1 = plcHost.Address().Text();
        project.OwnNode().environment = KeepAliveOf(keepAliveMs);
        NodeRecord& stationNode = project.AddNode(2);
        stationNode.tcpA1 = stationHost.Address().Text();
        stationNode.environment = KeepAliveOf(keepAliveMs);
    }

    VirtualNetwork network;
    const VirtualHost& plcHost = network.AddHost();
    const VirtualHost& stationHost = network.AddHost();
    NodeConfig project;
};

TestNodeOptions On(const VirtualHost& host) {
    return {.environment = {"VELMORA_RETRY_MS=100"}, .host = &host};
}

// The owner writes `now()` into the point every write period, as its program would.
std::jthread WriteTimes(TestNode& owner, PointRef point, const std::function<double()>& now) {
    return std::jthread{[&owner, point, now](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            owner.Write(point, now());
            std::this_thread::sleep_for(kWritePeriod);
        }
    }};
}

// Half a second more each second, up to `longest`: the values keep coming, a little further apart, and never silent
// for long.
void GrowDelay(LateLink& link, std::chrono::milliseconds longest) {
    for (auto delay = 0ms; delay <= longest; delay += 250ms) {
        link.SetDelay(delay);
        std::this_thread::sleep_for(500ms);
    }
}

TEST(LateLink, APeersValuesThatComeLaterThanTheKeepAliveAreNotShownLive) {
    SKIP_UNLESS_ISOLATED();
    constexpr int kKeepAliveMs = 3000;
    NodePair nodes{kKeepAliveMs};
    const PointRecord& level = nodes.project.AddPoint("Level");
    LateLink link{nodes.stationHost, nodes.plcHost.Address(), 8710};
    TestNode plc{WithLinkTasks(nodes.project, 1), On(nodes.plcHost)};
    TestNode station{WithLinkTasks(nodes.project, 2), On(nodes.stationHost)};

    const Clock::time_point epoch = Clock::now();
    const auto sinceEpoch = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - epoch).count(); };
    plc.Write(level, sinceEpoch());
    ASSERT_TRUE(station.WaitForGood(level)) << station.Journal();
    const std::jthread writer = WriteTimes(plc, level, sinceEpoch);
    {
        const Ages ages{station, level, epoch};
        GrowDelay(link, 3 * std::chrono::milliseconds{kKeepAliveMs});
        EXPECT_TRUE(ages.Marked()) << station.Journal();
        // The owner had the value up to a write period after its time; the station looks once a cycle.
        const double bound =
            kKeepAliveMs + std::chrono::milliseconds{kWritePeriod}.count() + NodeConfig::kDefaultCycleMs + 500.0;
        EXPECT_LT(ages.OldestMs(), bound) << station.Journal();
    }
    EXPECT_TRUE(station.WaitForJournal("s behind, its points are marked until it catches up")) << station.Journal();
    link.SetDelay(0ms);
    EXPECT_TRUE(station.WaitForJournal("nodesync: Node \"Node1\" has caught up")) << station.Journal();
    EXPECT_TRUE(station.WaitForGood(level)) << station.Journal();
    EXPECT_GT(station.Value(level), sinceEpoch() - kKeepAliveMs);
}

// A node of another project, read as a device: its values are failed readings while they come later than the
// keep-alive, and good again once the link has caught up.
TEST(LateLink, APeersValuesReadAsADeviceAreFailedWhileTheyComeLate) {
    SKIP_UNLESS_ISOLATED();
    constexpr int kKeepAliveMs = 3000;
    VirtualNetwork network;
    const VirtualHost& plcHost = network.AddHost();
    const VirtualHost& readerHost = network.AddHost();
    NodeConfig project;
    project.OwnNode().tcpA1 = plcHost.Address().Text();
    project.OwnNode().environment = KeepAliveOf(kKeepAliveMs);
    const PointRecord& level = project.AddPoint("Level");
    NodeConfig config;
    config.projectGuid = "{7E570000-0000-4000-8000-000000000002}";
    config.AddTask(72, TaskGroup::Input);
    config.AddTask(73, TaskGroup::Output);
    config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    DeviceRecord& peer = config.AddChain({{9}, {2401, plcHost.Address().Text(), KeepAliveOf(kKeepAliveMs)}});
    const PointRecord& input = config.AddInput("In", TBasicType::Lreal, config.AddDevice(peer, {151, level.pointNo}));
    LateLink link{readerHost, plcHost.Address(), 8710};
    TestNode plc{WithLinkTasks(project, 1), On(plcHost)};
    TestNode reader{config, On(readerHost)};

    const Clock::time_point epoch = Clock::now();
    // In seconds, which the input's range holds.
    const auto sinceEpoch = [&] { return std::chrono::duration<double>(Clock::now() - epoch).count(); };
    plc.Write(level, sinceEpoch());
    ASSERT_TRUE(reader.WaitForGood(input)) << reader.Journal();
    const std::jthread writer = WriteTimes(plc, level, sinceEpoch);
    GrowDelay(link, 2 * std::chrono::milliseconds{kKeepAliveMs});
    EXPECT_TRUE(reader.WaitForStatus(input, PointStatus::IoError)) << reader.Journal();
    EXPECT_TRUE(reader.WaitForJournal("s behind, its points are marked until it catches up")) << reader.Journal();
    link.SetDelay(0ms);
    EXPECT_TRUE(reader.WaitForJournal("Node has caught up")) << reader.Journal();
    EXPECT_TRUE(reader.WaitForGood(input)) << reader.Journal();
    EXPECT_GT(reader.Value(input), sinceEpoch() - kKeepAliveMs / 1000.0);
}

// Over an event link that lags while the data link keeps up, the source point stays live and the event is marked all
// the same, until the link has caught up.
TEST(LateLink, APeersEventsThatComeLaterThanTheKeepAliveAreMarked) {
    SKIP_UNLESS_ISOLATED();
    // Long enough that the server's TEST, every half of it and up to a second later, outlasts the growing delay.
    constexpr int kKeepAliveMs = 6000;
    NodePair nodes{kKeepAliveMs};
    NodeConfig& project = nodes.project;
    const PointRecord& level = project.AddPoint("Level");
    const EventRecord& high = project.AddEvent("High", EventType::Analog, level);
    project.AddCondition(high, ConditionType::GE, 50);
    LateLink link{nodes.stationHost, nodes.plcHost.Address(), 8711};
    TestNode plc{WithLinkTasks(project, 1), On(nodes.plcHost)};
    TestNode station{WithLinkTasks(project, 2), On(nodes.stationHost)};
    const auto marked = [&] { return station.Shm().eventRuntime[high.eventNo].pointStatus.Has(PointStatus::NetError); };
    plc.Write(level, 60);
    ASSERT_TRUE(WaitUntil([&] {
        return station.Shm().eventRuntime[high.eventNo].state.Has(EventState::Active) && !marked();
    })) << station.Journal();

    // A quarter of a second more each second: the server's TEST keeps coming, a little further apart.
    for (auto delay = 0ms; delay <= 3 * std::chrono::milliseconds{kKeepAliveMs} / 2; delay += 125ms) {
        link.SetDelay(delay);
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_TRUE(marked()) << station.Journal();
    EXPECT_THAT(station.Journal(), testing::Not(testing::HasSubstr("tasksignal: Node \"Node1\" is offline")));
    EXPECT_TRUE(station.IsGood(level));
    link.SetDelay(0ms);
    EXPECT_TRUE(WaitUntil([&] { return !marked(); }, std::chrono::seconds{60})) << station.Journal();
}

}  // namespace
}  // namespace velmora
