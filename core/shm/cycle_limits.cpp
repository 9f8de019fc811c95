#include "core/shm/cycle_limits.h"

#include <algorithm>

#include "core/text/ini.h"

namespace velmora {
namespace {

constexpr int kWatchdogDelayMs = 5000;  // after which the watchdog reports a cycle that stands still
constexpr int kHangCycles = 4;
constexpr int kDefaultCycleSize = 500;
// The turns of the cycle before a switch-in, the copy of the tables, the start of new tasks and the check that comes a
// quarter cycle after the last READY.
constexpr int kStandstillMarginCycles = 2;
constexpr int kStandstillMarginMs = 2000;

int CycleSize(const SegmentHeader& header) {
    return header.cycleSize > 0 ? header.cycleSize : kDefaultCycleSize;
}

}  // namespace

int DefaultHangTime(int cycleSize) {
    return std::max(kHangCycles * cycleSize, kWatchdogDelayMs + cycleSize);
}

int NodeHangTime(const TablePointers& work) {
    const SegmentHeader& header = *work.header;
    int hangTime = 0;
    if (header.nodeNo > 0 && header.nodeNo < std::ssize(work.nodes)) {
        hangTime = IniReadInteger(work.nodes[header.nodeNo].environment, kIniNoSection, kHangTimeOption, 0);
    }
    return hangTime > 0 ? std::max(hangTime, int{header.cycleSize}) : DefaultHangTime(header.cycleSize);
}

int LongestCycleStandstill(const TablePointers& work) {
    int longestTurn = NodeHangTime(work);
    for (const TaskRecord& task : work.tasks) longestTurn = std::max(longestTurn, int{task.waitTime});
    return longestTurn + kStandstillMarginCycles * CycleSize(*work.header) + kStandstillMarginMs;
}

}  // namespace velmora
