// The operator station on a real node: a work cycle in which 20,000 points change, shown by 2,000 elements of a
// scheme on the screen and 50 trend channels, timed from WORK to READY; and the station's memory over many cycles
// and configuration loads. The station runs on the offscreen platform, which paints as a screen would.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/support/report.h"
#include "core/text/printf.h"
#include "desktop/operatorview/station.h"
#include "platform/os/cp1251.h"
#include "tests/support/node/test_node.h"

namespace velmora {
namespace {

using bench::Seconds;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kPoints = 20'000;
constexpr int kElements = 2'000;
constexpr int kTrendChannels = 50;
constexpr int kColumns = 40;
constexpr int kCellWidth = 38;
constexpr int kCellHeight = 18;
constexpr int kCycleMs = 100;
constexpr int kTimedCycles = 200;
constexpr int kMemoryCycles = 10'000;
constexpr int kReloads = 100;
constexpr int kWarmUpReloads = 20;
constexpr int kDataGenerator = 7;
constexpr int kQueueBroker = 2;
constexpr double kMedian = 0.5;
constexpr double kAllowedGrowthMb = 8;

// Elements in a grid over the first points, and a trend of the next ones.
std::string SchemeText() {
    std::string text = "object Bench: TScheme\r\n  Left = 0\r\n  Top = 0\r\n  Width = 0\r\n  Height = 0\r\n";
    for (int element = 0; element < kElements; ++element) {
        const int left = element % kColumns * kCellWidth;
        const int top = element / kColumns * kCellHeight;
        text += StrPrintf(
            "  object V%d: TMsViewValue\r\n    OrigSize.OrigLeft = %d\r\n    OrigSize.OrigTop = %d\r\n"
            "    OrigSize.OrigWidth = %d\r\n    OrigSize.OrigHeight = %d\r\n    Format = '0.0'\r\n"
            "    GetValueConditions.SrcPointId = %d\r\n  end\r\n",
            element, left, top, kCellWidth, kCellHeight, NodeConfig::kIdBase + 1 + element);
    }
    text +=
        "  object Trend: TMsTrend\r\n    OrigSize.OrigLeft = 0\r\n    OrigSize.OrigTop = 920\r\n"
        "    OrigSize.OrigWidth = 1500\r\n    OrigSize.OrigHeight = 300\r\n    Channels = <";
    for (int channel = 0; channel < kTrendChannels; ++channel) {
        text += StrPrintf("\r\n      item\r\n        ValueSource.PointId = %d\r\n      end",
                          NodeConfig::kIdBase + 1 + kElements + channel);
    }
    text += ">\r\n  end\r\nend\r\n";
    return text;
}

NodeConfig StationConfig() {
    NodeConfig config;
    config.OwnNode().cycleSize = kCycleMs;
    for (int point = 1; point <= kPoints; ++point) config.AddPoint(StrPrintf("P%d", point));
    config.AddTask(kDataGenerator, TaskGroup::Input);
    config.AddTask(kQueueBroker, TaskGroup::Serv);
    TaskRecord& station = config.AddTask(kStationTaskId, TaskGroup::Hmi, "MonitorCount=1");
    station.waitMode = TaskWaitMode::Soft;
    station.waitTime = 2000;
    config.AddScheme("Bench", SchemeText());
    return config;
}

double ResidentMb(int pid) {
    std::ifstream status{StrPrintf("/proc/%d/status", pid)};
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

}  // namespace
}  // namespace velmora

int main() {
    using namespace velmora;
    bench::Report report;
    NodeConfig config = StationConfig();
    TestNode node{
        config,
        {.taskCommands = {{kDataGenerator, "datagen -A$(ADM_ID) -H"}}, .environment = {"QT_QPA_PLATFORM=offscreen"}}};
    if (!node.WaitForJournal("Конфигурация обновлена: мнемосхем 1"_cp)) {
        std::fprintf(stderr, "the station did not load its scheme\n%s", node.Journal().c_str());
        return 1;
    }
    node.WaitCycles(20);
    TaskRuntime& station = node.Task(kStationTaskId);
    std::vector<Seconds> turns;
    for (int cycle = 0; cycle < kTimedCycles; ++cycle) {
        node.WaitCycles(1);
        turns.emplace_back(Milliseconds{station.workTime});
    }
    report.AtMost("WORK to READY, 20,000 changing points, 2,000 elements, 50 channels (median)",
                  bench::Percentile(turns, kMedian), Milliseconds{30});
    std::printf("  (99th percentile %.1f ms)\n", Milliseconds{bench::Percentile(turns, 0.99)}.count());

    const int pid = station.processId;
    const double firstValue = node.Value(1);
    node.WaitCycles(1);
    std::printf("  (point 1 went from %g to %g in a cycle)\n", firstValue, node.Value(1));
    const double before = ResidentMb(pid);
    // VELMORA_BENCH_CYCLES shortens the run.
    const char* const cycles = std::getenv("VELMORA_BENCH_CYCLES");
    const int memoryCycles = cycles != nullptr ? std::atoi(cycles) : kMemoryCycles;
    for (int done = 0; done < memoryCycles; done += 100) node.WaitCycles(100);
    const double afterCycles = ResidentMb(pid);
    report.AtMost(StrPrintf("memory growth over %d cycles", memoryCycles), afterCycles - before, kAllowedGrowthMb,
                  "MB");
    // The first loads set the heap's high-water mark, with an old and a new scheme alive at once; the figure is the
    // growth over the reloads after them.
    const auto reloadScheme = [&](int reload) {
        config.SetBlob(config.Get<SchemeRecord>(1), SchemeText() + std::string(reload % 2 + 1, ' '));
        node.Reload(config);
    };
    for (int reload = 0; reload < kWarmUpReloads; ++reload) reloadScheme(reload);
    const double warm = ResidentMb(pid);
    const char* const reloadsText = std::getenv("VELMORA_BENCH_RELOADS");
    const int reloads = reloadsText != nullptr ? std::atoi(reloadsText) : kReloads;
    for (int reload = 0; reload < reloads; ++reload) {
        if (reload == reloads / 2) std::printf("  (resident %.1f MB after %d reloads)\n", ResidentMb(pid), reload);
        // A new source each time, so that the shown scheme is built anew.
        reloadScheme(reload);
    }
    node.WaitCycles(10);
    const double afterReloads = ResidentMb(pid);
    report.AtMost(StrPrintf("memory growth over %d reloads", reloads), afterReloads - warm, kAllowedGrowthMb, "MB");
    std::printf(
        "  (resident %.1f MB at first, %.1f after the cycles, %.1f after %d more reloads, %.1f after the "
        "reloads)\n",
        before, afterCycles, warm, kWarmUpReloads, afterReloads);
    return report.ExitCode();
}
