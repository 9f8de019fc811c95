// How long the administrator's cycle may stand still on a healthy node. The administrator takes a task for late after
// the late time and for hung after the hang time, and goes on without it; a task that serves values to outside
// clients takes them for old once the cycle has stood still for longer than any healthy cycle can, which finds an
// administrator that is held as well as a task that is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/shm/segment.h"
#include "platform/os/export.h"

namespace velmora {

// The node option that sets the hang limit, in ms.
constexpr std::string_view kHangTimeOption = "HangTime";

// Without the option: a few cycles, and never before the watchdog has had its say about a cycle that stands still.
VELMORA_API int DefaultHangTime(int cycleSize);

// The option of the node's record, at least one cycle, or the default.
VELMORA_API int NodeHangTime(const TablePointers& work);

// After which a turn not ended makes the task late: what it keeps is marked and the cycle goes on without it, so that
// nothing it keeps, and nothing that the tasks after it keep, is shown as good while it stands.
VELMORA_API int DefaultLateTime(int cycleSize);

// The late time of a node with this hang time, which comes no later than that.
VELMORA_API int NodeLateTime(int hangTime, int cycleSize);

// A task that its configuration allows longer than the hang time may take that long.
VELMORA_API int TaskHangLimit(int hangTime, const TaskRecord& task);

// And one that may take longer than the late time by its wait time is late only after it.
VELMORA_API int TaskLateLimit(int lateTime, int hangTime, const TaskRecord& task);

// The longest a healthy cycle stands still, in ms: its tasks' turns one after the other, each of which holds the cycle
// no longer than its wait time (SOFT) or its late limit (HARD); a single turn within a longer wait time of a task of
// the list; or a switch-in that waits up to the hang time for the tasks' READY; and a margin for what comes before and
// after either.
VELMORA_API int LongestCycleStandstill(const TablePointers& work);

// The cycle number after this one. It runs through the whole of its 32 bits and steps over 0, which stands for a
// segment whose tables were never switched in: a switch-in at 0 would restore the retained values over live ones.
constexpr std::int32_t NextCycleNo(std::int32_t cycleNo) {
    const auto next = static_cast<std::int32_t>(static_cast<std::uint32_t>(cycleNo) + 1);
    return next == 0 ? 1 : next;
}

// How many cycles have begun since the earlier cycle number, across the wrap of the number and the step over 0. The
// numbers run round a ring of all the others; 0 comes before 1 as -1 does.
constexpr std::uint32_t CyclesSince(std::int32_t later, std::int32_t earlier) {
    constexpr std::uint64_t kNumbers = UINT32_MAX;
    const auto place = [&](std::int32_t cycleNo) {
        return (std::uint64_t{static_cast<std::uint32_t>(cycleNo)} + kNumbers - 1) % kNumbers;
    };
    return static_cast<std::uint32_t>((place(later) + kNumbers - place(earlier)) % kNumbers);
}

// How many cycles lie between two cycle numbers, whichever is the later.
constexpr std::uint32_t CycleDistance(std::int32_t a, std::int32_t b) {
    return std::min(CyclesSince(a, b), CyclesSince(b, a));
}

}  // namespace velmora
