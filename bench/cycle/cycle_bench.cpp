// The work cycle of a real node whose tasks do nothing: the cost of a turn, how punctually cycles begin, what an idle
// node takes from the machine, and how long a large project takes to load from the project server.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <ctime>
#include <future>
#include <optional>

#include "bench/support/report.h"
#include "core/text/printf.h"
#include "platform/firebird/statement.h"
#include "platform/os/files.h"
#include "tests/support/node/test_node.h"
#include "tests/support/project/project_builder.h"

namespace velmora {
namespace {

using bench::Seconds;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kFirstKind = 60;
constexpr int kBusyTasks = 20;
constexpr std::chrono::milliseconds kFastCycle{10};
constexpr std::size_t kCycles = 500;
constexpr int kIdleTasks = 10;
constexpr std::chrono::milliseconds kUsualCycle{500};
constexpr std::chrono::seconds kIdleTime{3};
constexpr int kServedPoints = 100'000;
constexpr double kMedian = 0.5;
constexpr double kWorstButOnePercent = 0.99;

TestNode StartNode(int tasks, std::chrono::milliseconds cycle) {
    NodeConfig config;
    config.OwnNode().cycleSize = static_cast<int>(cycle.count());
    TestNodeOptions options{.adminArguments = {"-l3000"}};
    for (int kind = kFirstKind; kind < kFirstKind + tasks; ++kind) {
        config.AddTask(kind);
        options.taskCommands[kind] = StrPrintf("iostub -A$(ADM_ID) -t%d", kind);
    }
    return TestNode{config, options};
}

// The bare form of a cycle's turns: a pipe round trip to each of as many processes as the node has tasks, in turn,
// each of which last ran a cycle ago. Its bursts run in the node's pauses, one after each cycle sampled, so that both
// meet the processors alike and are counted alike.
class EchoPeers {
public:
    EchoPeers() {
        if (pipe2(back_, O_CLOEXEC) != 0) throw std::runtime_error{"no pipes"};
        for (Peer& peer : peers_) {
            if (pipe2(peer.there, O_CLOEXEC) != 0) throw std::runtime_error{"no pipes"};
            peer.echo.emplace(ChildProcess::Fork([&] {
                char byte = 0;
                while (read(peer.there[0], &byte, 1) == 1 && write(back_[1], &byte, 1) == 1) continue;
                return 0;
            }));
        }
    }

    Seconds RoundTrip() {
        char byte = 0;
        return bench::Time([&] {
                   for (const Peer& peer : peers_)
                       bench::Keep(write(peer.there[1], &byte, 1) + read(back_[0], &byte, 1));
               }) /
               kBusyTasks;
    }

private:
    struct Peer {
        int there[2];
        std::optional<ChildProcess> echo;
    };

    int back_[2];
    std::array<Peer, kBusyTasks> peers_;
};

std::vector<Seconds> TimerLoopDelays() {
    std::vector<Seconds> delays;
    for (Clock::time_point slot = Clock::now() + kFastCycle; delays.size() < kCycles; slot += kFastCycle) {
        std::this_thread::sleep_until(slot);
        delays.emplace_back(Clock::now() - slot);
    }
    return delays;
}

// Of the cycle that has just ended. Its slot is a reading of the clock counter, which wraps.
Seconds StartDelay(const SegmentHeader& header) {
    const std::uint32_t slot = header.cycleTimer - header.currentCycleSize;
    const auto begin = static_cast<std::uint32_t>(static_cast<std::uint64_t>(header.cycleStamp));
    return Milliseconds{static_cast<std::int32_t>(begin - slot) + std::fmod(header.cycleStamp, 1)};
}

void MeasureFastCycle(bench::Report& report) {
    EchoPeers peers;
    TestNode node = StartNode(kBusyTasks, kFastCycle);
    std::future<std::vector<Seconds>> timerDelays = std::async(std::launch::async, TimerLoopDelays);
    std::vector<Seconds> turns;
    std::vector<Seconds> roundTrips;
    std::vector<Seconds> delays;
    // A cycle that begins during a burst shares the processors with it: that burst, the cycle sampled before it and the
    // cycle it met are not counted.
    int disturbed = 0;
    for (int sampled = 0; turns.size() < kCycles; std::this_thread::sleep_for(kFastCycle / 3)) {
        const SegmentHeader header = *node.Shm().header;
        if (header.cycleState != CycleState::Pause || header.currentCycleSize == 0 || header.cycleNo == sampled)
            continue;
        sampled = header.cycleNo;
        if (sampled == disturbed) continue;
        const Seconds roundTrip = peers.RoundTrip();
        if (const int now = node.Shm().header->cycleNo; now != sampled) {
            disturbed = now;
            continue;
        }
        turns.emplace_back(Milliseconds{header.cycleTime / kBusyTasks});
        delays.push_back(StartDelay(header));
        roundTrips.push_back(roundTrip);
    }
    report.Ratio("a task's turn", bench::Percentile(turns, kMedian), "pipe round trip",
                 bench::Percentile(roundTrips, kMedian), 2.5);
    report.AtMost("start delay, 99th percentile (timer loop + 1 ms)", bench::Percentile(delays, kWorstButOnePercent),
                  bench::Percentile(timerDelays.get(), kWorstButOnePercent) + Milliseconds{1});
}

std::vector<int> ProcessIds(const ShmHandle& shm) {
    std::vector<int> ids;
    for (const auto table : {shm.taskRuntime.subspan(1), std::span<TaskRuntime>{shm.root->taskRuntime}}) {
        for (const TaskRuntime& task : table) {
            if (task.processId > 0) ids.push_back(task.processId);
        }
    }
    return ids;
}

Seconds ProcessorTime(const std::vector<int>& processes) {
    Seconds total{};
    for (const int pid : processes) {
        clockid_t clock{};
        timespec time{};
        if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &time) != 0)
            throw std::runtime_error{"no clock"};
        total += std::chrono::seconds{time.tv_sec} + std::chrono::nanoseconds{time.tv_nsec};
    }
    return total;
}

double ProportionalMegabytes(const std::vector<int>& processes) {
    constexpr std::string_view kLabel = "Pss:";
    constexpr double kKilobytesPerMegabyte = 1024;
    double kilobytes = 0;
    for (const int pid : processes) {
        const std::string summary = ReadWholeFile(StrPrintf("/proc/%d/smaps_rollup", pid)).value();
        kilobytes += std::stod(summary.substr(summary.find(kLabel) + kLabel.size()));
    }
    return kilobytes / kKilobytesPerMegabyte;
}

void MeasureIdleNode(bench::Report& report) {
    TestNode node = StartNode(kIdleTasks, kUsualCycle);
    const std::vector<int> processes = ProcessIds(node.Shm());
    const Seconds before = ProcessorTime(processes);
    std::this_thread::sleep_for(kIdleTime);
    report.AtMost("idle node, one core", 100 * (ProcessorTime(processes) - before) / kIdleTime, 3, "%");
    report.AtMost("idle node, memory", ProportionalMegabytes(processes), 60, "MB");
}

// Written straight into the database, since the workbench's way would take minutes.
void AddPoints(const ProjectBuilder& project, int nodeId) {
    SqlConnection connection{{.database = project.DatabaseName()}};
    SqlTransaction transaction{connection, TransactionMode::ReadWrite};
    SqlStatement insert{transaction,
                        "INSERT INTO CFG_POINTS (CONFIG_ID, POINT_ID, POINT_NO, POINT_NAME, IO_TYPE, DA_TYPE, NODE_ID) "
                        "VALUES (1, :ID, :ID, :NAME, 1, 3, :NODE)"};
    for (int id = 1; id <= kServedPoints; ++id) insert.Execute({id, StrPrintf("P%d", id), nodeId});
    transaction.Commit();
}

void MeasureServerLoad(bench::Report& report) {
    ProjectBuilder project;
    const std::int32_t nodeId = project.AddNode("plc");
    // The paired link tasks that a new node comes with would need programs of their own.
    for (const int pairedKind : {55, 56, 86, 87})
        project.Delete("CFG_TASKS", {{"NODE_ID", nodeId}, {"TASK_ID", pairedKind}});
    project.SetLimit(TABLE_CFG_POINTS, kServedPoints);
    AddPoints(project, nodeId);
    project.Apply();

    NodeConfig config{nodeId};
    config.projectGuid = project.Guid();
    TestNodeOptions options{.servers = "127.0.0.1", .start = false};
    const DataPacket tasks =
        project.Query(StrPrintf("SELECT TASK_ID FROM CFG_TASKS WHERE CONFIG_ID = 0 AND NODE_ID = %d", nodeId));
    for (const Record& task : tasks.rows) {
        options.taskCommands[task[0].Integer()] = StrPrintf("iostub -A$(ADM_ID) -t%d", task[0].Integer());
    }
    TestNode node{config, options};
    const Seconds time = bench::Time([&] {
        node.Launch();
        if (!node.WaitUntilRunning()) throw std::runtime_error{node.Journal()};
    });
    const auto loaded =
        std::ranges::count_if(node.Shm().points, [](const PointRecord& point) { return point.pointNo != 0; });
    if (loaded != kServedPoints) throw std::runtime_error{StrPrintf("%d points were loaded", loaded)};
    report.AtMost("100,000 points from the project server, until the first cycle", time, Seconds{5});
}

}  // namespace
}  // namespace velmora

int main() {
    velmora::EnterSandbox();
    velmora::bench::Report report;
    velmora::MeasureFastCycle(report);
    velmora::MeasureIdleNode(report);
    velmora::MeasureServerLoad(report);
    return report.ExitCode();
}
