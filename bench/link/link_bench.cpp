// The node link under load: every point of one node changes in every cycle and goes to another node; and the rate at
// which records go into archive data files.
#include <cmath>
#include <cstdio>

#include "bench/support/report.h"
#include "core/log/log.h"
#include "core/queues/link_queues.h"
#include "core/time/date_time.h"
#include "runtime/link/archive/archive_writer.h"
#include "runtime/link/testing/linked_nodes.h"

namespace velmora {
namespace {

constexpr int kPoints = 50'000;
constexpr int kCycleMs = 100;
constexpr int kCycles = 200;  // no more: each node keeps its last 2000 large packets in memory
constexpr int kGeneratorKind = 7;
constexpr std::uintmax_t kRoomNeeded = 800'000'000;

bool HasRoom(const std::filesystem::path& folder) {
    if (std::filesystem::space(folder).available >= kRoomNeeded) return true;
    std::printf("skipped: %s has less than 800 MB free\n", folder.c_str());
    return false;
}

// Two nodes on one host, so each has ports of its own.
NodeConfig Project() {
    NodeConfig project;
    project.OwnNode().environment = kNewNodeEnvironment;
    project.OwnNode().cycleSize = kCycleMs;
    NodeRecord& receiver = project.AddNode(2);
    receiver.environment = "DataPort=9710\nEventPort=9711\nDirectPort=9712\nKeepAliveTimeout=10000";
    receiver.cycleSize = kCycleMs;
    for (int i = 0; i < kPoints; ++i) project.AddPoint("P" + std::to_string(i)).flags = PointFlags::Archive;
    return project;
}

struct Arrival {
    int changes = 0;
    double written = 0;  // the times of the sender's cycle and of the receiver's
    double taken = 0;
};

// The sender's packets, as the receiver's queue manager has put them into its table.
std::vector<Arrival> WatchArrivals(TestNode& receiver) {
    LinkQueue queue;
    LinkOpenPointsQueue(receiver.Shm(), kPointsQueueVersion, queue);
    double last = LinkQueueGetHeadPacketNo(queue);
    LinkPacket packet;
    std::vector<Arrival> arrivals;
    while (std::ssize(arrivals) < kCycles && WaitUntil([&] { return LinkGetPointsPacket(queue, &last, packet) > 0; })) {
        const LinkPacketHeader header = packet.Header();
        PointRuntime first;
        LinkUnpackPoint(packet.Bytes().subspan(sizeof header), &first, nullptr);
        if (header.node != 0) arrivals.push_back({header.count, first.time, header.time});
    }
    return arrivals;
}

void MeasureLink(bench::Report& report, const NodeConfig& project, TestNode& receiver) {
    NodeConfig config = WithLinkTasks(project, 1);
    config.AddTask(kGeneratorKind, TaskGroup::Calc);
    // Every point in every cycle, as a time-tagged value. The generator's usual command changes only a share of them,
    // and a value that is no number twice running, or the same number again, is no change at all.
    TestNode sender{config, {.taskCommands = {{kGeneratorKind, "\"$(BIN_DIR)/datagen\" -A$(ADM_ID) -H"}}}};
    if (!receiver.WaitForJournal("nodesync: Node \"Node1\" is online")) throw std::runtime_error{receiver.Journal()};
    receiver.WaitCycles(2);
    const std::vector<Arrival> arrivals = WatchArrivals(receiver);

    double changes = -arrivals.at(0).changes;
    std::vector<bench::Seconds> delays;
    for (const Arrival& arrival : arrivals) {
        changes += arrival.changes;
        delays.emplace_back(DtDiffDateTime(arrival.taken, arrival.written) / kMsPerSecond);
    }
    const double slots = std::round(DtDiffDateTime(arrivals.back().written, arrivals.front().written) / kCycleMs);
    report.AtLeast("changes from node to node", changes * kMsPerSecond / (slots * kCycleMs), 500'000, "a second");
    report.AtMost("from a cycle into the other's table, 99th percentile", bench::Percentile(delays, 0.99),
                  std::chrono::milliseconds{2 * kCycleMs});
}

void MeasureArchive(bench::Report& report, const TablePointers& tables) {
    constexpr int kRuns = 9;
    const double now = DtGetUtcTime();
    LinkPacketBuilder packet{LinkPacketType::Points};
    for (int pointNo = 1; pointNo <= kPoints; ++pointNo) {
        packet.Add(pointNo, PointRuntime{now, std::sqrt(pointNo), {}, TBasicType::Lreal});
    }
    packet.Header().time = now;

    const std::unique_ptr<ArchiveWriter> archive = MakePointArchive(tables);
    archive->SetLimits({.records = 100'000});
    const bench::Seconds time = bench::MedianTime(kRuns, [&] { archive->WriteOwn(packet.Bytes()); });
    report.AtLeast("records into data files", kPoints / time.count(), 200'000, "a second");
}

}  // namespace
}  // namespace velmora

int main() {
    using namespace velmora;
    EnterSandbox();
    LogSetLevel(kLogError);
    const NodeConfig project = Project();
    TestNode receiver{WithLinkTasks(project, 2), {.environment = {"VELMORA_RETRY_MS=100"}}};
    if (!HasRoom("/dev/shm") || !HasRoom(receiver.Home())) return 0;

    bench::Report report;
    MeasureLink(report, project, receiver);
    MeasureArchive(report, receiver.Shm());
    return report.ExitCode();
}
