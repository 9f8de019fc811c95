// Whether the administrator's cycle moves, as a task sees it from the cycle number in the segment's header. A cycle
// that has stood still for longer than the limit has stopped renewing what the tasks keep, and what a task serves is
// old from then until a whole cycle has run after it, in which every task has had a turn again.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "core/shm/segment.h"
#include "platform/os/export.h"

namespace velmora {

class VELMORA_API StandstillWatch {
public:
    using Clock = std::chrono::steady_clock;

    enum class Change : std::uint8_t { None, Stopped, Resumed };

    void SetLimit(Clock::duration limit);
    Clock::duration Limit() const;

    // Any thread may tell what it reads, as often as it likes; the watch is only as exact as the most frequent caller.
    // It takes no lock: a thread that is held where it calls it, as a hung one is, holds up no other.
    bool Moving(std::int32_t cycleNo, Clock::time_point now);

    // The same from the header, read now. A cycle that does not run, before its first turn (which the administrator's
    // start delay holds back) or stopped, renews nothing by design and stands not still: it is timed anew once it runs.
    // A watch's first reading of a running cycle times it from the cycle's begin, as the header stamps it.
    bool Moving(const SegmentHeader& header);

    // The change since the last call, for the one thread that journals it.
    Change TakeChange();

private:
    static constexpr std::int64_t kNone = INT64_MIN;

    bool Judge(std::int32_t cycleNo, std::int64_t now);
    void Rest();

    std::atomic<std::int64_t> limit_ = INT64_MAX;  // in clock ticks
    std::atomic<std::int64_t> seen_ = kNone;       // the cycle number last read
    std::atomic<std::int64_t> since_ = 0;          // when it was first read, in clock ticks; written before `seen_`
    std::atomic<std::int64_t> stoodAt_ = kNone;    // the cycle that stood too long, until a whole cycle has run after
    std::atomic<bool> moving_ = true;
    std::atomic<bool> reported_ = true;  // what TakeChange last told
};

// The administrator's cycle number in the segment's header, as its process writes it; read without a lock.
VELMORA_API std::int32_t SegmentCycleNo(const SegmentHeader& header);

// For a reader outside the cycle: whether the cycle of these tables moves, against the longest standstill of a healthy
// cycle (LongestCycleStandstill), which is taken anew at each call so that a switch-in that changes it is followed.
VELMORA_API bool CycleIsMoving(StandstillWatch& watch, const TablePointers& tables);

}  // namespace velmora
