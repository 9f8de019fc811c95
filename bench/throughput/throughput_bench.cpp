// A real node whose points all change in every cycle of 100 ms: what that costs the queue manager.
#include <cstdio>
#include <cstdlib>

#include "bench/support/report.h"
#include "core/text/printf.h"
#include "platform/os/files.h"
#include "tests/support/node/test_node.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr int kBroker = 2;
constexpr int kGenerator = 7;
constexpr int kCycleMs = 100;
constexpr int kCycles = 200;
constexpr int kPoints = 100'000;
constexpr int kPointsPerEvent = 10;
constexpr int kSmallerBy = 10;

// Every packet that finds the ring full keeps a shared section of its own.
constexpr std::uintmax_t kSharedMemoryNeeded = 1'000'000'000;

struct Figures {
    std::vector<bench::Seconds> turns;
    int overruns = 0;
    double privateMb = 0;
};

// About half of the events flip in each cycle.
NodeConfig BusyNode(int points) {
    constexpr double kMidRange = 50;
    NodeConfig config;
    config.OwnNode().cycleSize = kCycleMs;
    config.AddTask(kGenerator, TaskGroup::Input);
    config.AddTask(kBroker, TaskGroup::Link);
    for (int i = 0; i < points; ++i) {
        const PointRecord& point = config.AddPoint(StrPrintf("P%d", i));
        if (i % kPointsPerEvent != 0) continue;
        const EventRecord& event = config.AddEvent(StrPrintf("E%d", i), EventType::Analog, point);
        config.AddCondition(event, ConditionType::GE, kMidRange).msgText = "is high";
    }
    return config;
}

double PrivateMegabytes(int pid) {
    constexpr std::string_view kField = "RssAnon:";
    constexpr double kKbPerMb = 1024;
    const std::string status = ReadWholeFile(StrPrintf("/proc/%d/status", pid)).value();
    return std::stod(status.substr(status.find(kField) + kField.size())) / kKbPerMb;
}

Figures Measure(int points) {
    TestNode node{BusyNode(points)};
    const SegmentHeader& header = *node.Shm().header;
    const TaskRuntime& broker = node.Task(kBroker);

    Figures figures;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const int previous = header.cycleNo;
        const auto turnDone = [&] { return broker.statusCycle > previous && broker.status == TaskStatus::Ready; };
        if (!WaitUntil(turnDone)) throw std::runtime_error{"The work cycle stands still:\n" + node.Journal()};
        figures.turns.emplace_back(std::chrono::duration<double, std::milli>{double{broker.workTime}});
        if (header.lastCycleSize > kCycleMs) ++figures.overruns;
    }
    figures.privateMb = PrivateMegabytes(broker.processId);
    return figures;
}

}  // namespace
}  // namespace velmora

int main() {
    using namespace velmora;
    EnterSandbox();
    if (std::filesystem::space("/dev/shm").available < kSharedMemoryNeeded) {
        std::puts("skipped: the packets of 200 cycles need 1 GB in /dev/shm");
        return EXIT_SUCCESS;
    }

    const Figures small = Measure(kPoints / kSmallerBy);
    const Figures large = Measure(kPoints);
    const bench::Seconds turn = bench::Percentile(large.turns, 0.5);

    bench::Report report;
    report.AtMost("overruns in 200 cycles of 100,000 changes", large.overruns, 0, "cycles");
    report.AtMost("queuebroker's turn, median", turn, 20ms);
    report.AtMost("queuebroker's turn, 95th percentile", bench::Percentile(large.turns, 0.95), 20ms);
    report.AtMost("queuebroker's private memory", large.privateMb, 150, "MB");
    report.Ratio("turn for 100,000 points", turn, "for 10,000", bench::Percentile(small.turns, 0.5), 1.5 * kSmallerBy);
    return report.ExitCode();
}
