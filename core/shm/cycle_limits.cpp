#include "core/shm/cycle_limits.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/text/ini.h"

namespace velmora {
namespace {

constexpr int kWatchdogDelayMs = 5000;  // after which the watchdog reports a cycle that stands still
constexpr int kHangCycles = 4;
constexpr int kLateCycles = 2;
constexpr int kShortestLateMs = 250;  // a busy machine may keep a task from running that long in a fast cycle
constexpr int kDefaultCycleSize = 500;
// The turns of the cycle before a switch-in, the copy of the tables, the start of new tasks and the check that comes a
// quarter cycle after the last READY.
constexpr int kStandstillMarginCycles = 2;
constexpr int kStandstillMarginMs = 2000;

int CycleSize(const SegmentHeader& header) {
    return header.cycleSize > 0 ? header.cycleSize : kDefaultCycleSize;
}

// How long the administrator waits for the task's turn before it goes on: an NTFY task is not waited for, a SOFT one
// for its wait time, a HARD one until it is late (which is never before its wait time).
std::int64_t LongestTurn(const TaskRecord& task, int lateTime, int hangTime) {
    switch (task.waitMode) {
        case TaskWaitMode::Hard: return TaskLateLimit(lateTime, hangTime, task);
        case TaskWaitMode::Soft: return std::max(int{task.waitTime}, 0);
        default: return 0;
    }
}

// Read by processes other than the administrator's, which may rebuild the chain meanwhile: the walk ends at the
// capacity, whatever it finds.
std::int64_t LongestTurns(const TablePointers& work, int lateTime, int hangTime) {
    const std::ptrdiff_t capacity = std::min(std::ssize(work.tasks), std::ssize(work.taskRuntime));
    std::int64_t turns = 0;
    int index = capacity > 0 ? work.taskRuntime.front().nextTask : 0;
    for (std::ptrdiff_t steps = 0; index > 0 && index < capacity && steps < capacity; ++steps) {
        turns += LongestTurn(work.tasks[index], lateTime, hangTime);
        index = work.taskRuntime[index].nextTask;
    }
    return turns;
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

int DefaultLateTime(int cycleSize) {
    return std::max(kLateCycles * cycleSize, kShortestLateMs);
}

int NodeLateTime(int hangTime, int cycleSize) {
    return std::min(DefaultLateTime(cycleSize), hangTime);
}

int TaskHangLimit(int hangTime, const TaskRecord& task) {
    return std::max(hangTime, int{task.waitTime});
}

int TaskLateLimit(int lateTime, int hangTime, const TaskRecord& task) {
    return std::min(std::max(lateTime, int{task.waitTime}), TaskHangLimit(hangTime, task));
}

int LongestCycleStandstill(const TablePointers& work) {
    const SegmentHeader& header = *work.header;
    const int hangTime = NodeHangTime(work);
    std::int64_t longestTurn = hangTime;
    for (const TaskRecord& task : work.tasks) longestTurn = std::max<std::int64_t>(longestTurn, task.waitTime);
    const std::int64_t turns = LongestTurns(work, NodeLateTime(hangTime, header.cycleSize), hangTime);
    const std::int64_t longest =
        std::max(longestTurn, turns) + std::int64_t{kStandstillMarginCycles} * CycleSize(header) + kStandstillMarginMs;
    return static_cast<int>(std::min<std::int64_t>(longest, INT_MAX));
}

}  // namespace velmora
