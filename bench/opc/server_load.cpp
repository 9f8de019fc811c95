// The real server under sixteen clients: what their subscriptions cost the node they read, and the server's share
// of a core.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "bench/opc/opc_bench.h"
#include "core/queues/link_queues.h"
#include "opc/interfaces/callbacks.h"
#include "opc/interfaces/group.h"
#include "opc/interfaces/server.h"
#include "opc/server/server_context.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/remote/activation.h"
#include "platform/remote/callback_queue.h"
#include "platform/remote/connection.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kPoints = 50'000;
constexpr int kItems = 10'000;
constexpr int kItemStride = kPoints / kItems;
constexpr int kChangingShare = 10;
constexpr int kClients = 16;
constexpr int kCycleMs = 100;
constexpr int kCycles = 25;
constexpr int kRounds = 5;
constexpr int kQueueBroker = 2;
constexpr int kControlManager = 57;
constexpr int kSettledSections = 20;
constexpr int kMostSettlingCycles = 1000;

// The CPU seconds that a process has used so far.
double CpuSeconds(int pid) {
    std::ifstream stat{"/proc/" + std::to_string(pid) + "/stat"};
    std::string text{std::istreambuf_iterator<char>{stat}, {}};
    std::istringstream fields{text.substr(text.rfind(')') + 2)};
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index >= 14) ticks += std::stod(field);  // user and system time
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

void MeasureServerLoad(Report& report) {
    NodeConfig config;
    config.OwnNode().cycleSize = kCycleMs;
    config.AddTask(kControlManager, TaskGroup::Calc);
    config.AddTask(kQueueBroker, TaskGroup::Link);
    for (int index = 0; index < kPoints; ++index) config.AddPoint(Format("P%d", index));
    TestNode node{config, {.adminArguments = {"-TAlpha", "-nNode1"}}};
    const ScopedVariable home = node.Enter();
    node.WaitCycles(3);

    // A tenth of the points, and of the items, changes every cycle; the mean cycle time over the same cycles.
    int changes = 0;
    const auto changeTenth = [&] {
        ++changes;
        for (int index = 0; index < kPoints; ++index) {
            if ((index / kItemStride) % kChangingShare == changes % kChangingShare) node.Write(index + 1, changes);
        }
        node.WaitCycles(1);
    };
    const auto cycleTime = [&] {
        double sum = 0;
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            changeTenth();
            sum += node.Shm().header->lastCycleTime;
        }
        return Seconds{sum / kCycles / 1000};
    };
    // The POINTS queue keeps its packets in its common buffer until that is full, some 90 cycles of this plant, and
    // from then on most of them each in a section of its own, which the queue broker makes every cycle after. Every
    // window is taken from the node as it goes on running, once its packets have gone to sections for a while.
    {
        LinkQueue queue;
        LinkOpenPointsQueue(node.Shm(), kPointsQueueVersion, queue);
        for (int cycle = 0; cycle < kMostSettlingCycles && LinkSpbGetUsedPackets(queue) < kSettledSections; ++cycle) {
            changeTenth();
        }
        if (LinkSpbGetUsedPackets(queue) < kSettledSections) std::printf("the POINTS queue did not fill its buffer\n");
        LinkClosePointsQueue(queue);
    }
    if (ChildProcess({"opcdaserver", "-REGSERVER"}).Wait() != 0) {
        std::printf("the server could not be registered\n");
        return;
    }
    std::vector<OPCITEMDEF> items;
    for (int index = 0; index < kItems; ++index) {
        items.push_back({.szItemID = ToUtf16(Format("Alpha - Node1\\P%d", index * kItemStride)),
                         .bActive = true,
                         .hClient = static_cast<std::uint32_t>(index + 1)});
    }
    // The server started anew and its sixteen clients subscribed, the window taken, and all of it gone again.
    double serverCpu = 0;
    double servedWall = 0;
    std::size_t sentInWindows = 0;
    const auto served = [&]() -> std::optional<Seconds> {
        ChildProcess server({"opcdaserver"}, {.environment = {"DISPLAY=", "WAYLAND_DISPLAY="}});
        const std::filesystem::path socket = RequireClassFile(kServerProgId).SocketPath();
        if (!WaitUntil([&] { return std::filesystem::exists(socket); })) {
            std::printf("the server did not start\n");
            return std::nullopt;
        }
        auto callbacks = std::make_shared<CallbackQueue>();
        auto sink = std::make_shared<CountingSink>();
        std::atomic<bool> pumping = true;
        std::thread pump{[&] {
            while (pumping) {
                callbacks->RunPending();
                std::this_thread::sleep_for(5ms);
            }
        }};
        std::vector<RemoteConnection> connections(kClients);
        std::vector<std::shared_ptr<IOPCServer>> servers;
        std::vector<std::shared_ptr<IOPCItemMgt>> groups;
        for (RemoteConnection& connection : connections) {
            connection = RemoteConnection::OpenLocal(kServerProgId, {.callbacks = callbacks});
            servers.push_back(connection.Create<IOPCServer>(kServerProgId));
            std::uint32_t handle = 0;
            std::uint32_t revised = 0;
            UnknownPtr group;
            servers.back()->AddGroup(u"", true, kCycleMs, 1, std::nullopt, std::nullopt, 0, handle, revised,
                                     std::string{IOPCItemMgt::kIid}, group);
            groups.push_back(group.As<IOPCItemMgt>());
            std::vector<OPCITEMRESULT> results;
            std::vector<HRESULT> errors;
            groups.back()->AddItems(items, results, errors);
            std::uint32_t cookie = 0;
            QueryAs<IConnectionPoint>(*groups.back())->Advise(Reference<IOPCDataCallback>(sink), cookie);
        }
        // The first values of every item have gone out before the window is taken.
        if (!WaitUntil([&] { return sink->sent >= static_cast<std::size_t>(kClients * kItems); }, Deadline{60s})) {
            std::printf("the first values did not all come: %zu\n", sink->sent.load());
        }
        const double cpuBefore = CpuSeconds(server.Id());
        const auto wallBefore = std::chrono::steady_clock::now();
        const std::size_t sentBefore = sink->sent;
        const Seconds window = cycleTime();
        servedWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        serverCpu += CpuSeconds(server.Id()) - cpuBefore;
        sentInWindows += sink->sent - sentBefore;

        pumping = false;
        pump.join();
        groups.clear();
        servers.clear();
        connections.clear();
        server.Stop();
        return window;
    };

    // The node alone and with its clients in turn, each window with clients set against the mean of the windows
    // alone on either side of it, so that what drifts over the run, in the node or on the machine, falls on both
    // sides of each round alike; the figure is the round of the median ratio.
    struct Round {
        Seconds served;
        Seconds alone;
        double Ratio() const { return served / alone; }
    };
    std::vector<Round> rounds;
    Seconds aloneBefore = cycleTime();
    for (int round = 0; round < kRounds; ++round) {
        const std::optional<Seconds> window = served();
        if (!window) return;
        const Seconds aloneAfter = cycleTime();
        rounds.push_back({*window, (aloneBefore + aloneAfter) / 2});
        std::printf("  round %d: %.3f ms with clients, %.3f ms and %.3f ms alone around it, %.2f x\n", round + 1,
                    window->count() * 1000, aloneBefore.count() * 1000, aloneAfter.count() * 1000,
                    rounds.back().Ratio());
        aloneBefore = aloneAfter;
    }
    std::printf("  items sent a client and cycle: %.0f of %d\n",
                static_cast<double>(sentInWindows) / kClients / kCycles / kRounds, kItems);
    std::ranges::sort(rounds, {}, &Round::Ratio);
    const Round& median = rounds[rounds.size() / 2];
    report.Ratio("the node's cycle time, 16 clients of 10,000 items", median.served, "none", median.alone, 1.10);
    report.AtMost("opcdaserver's share of a core, 16 clients", serverCpu / servedWall, 0.5, "core");
}

}  // namespace velmora::bench
