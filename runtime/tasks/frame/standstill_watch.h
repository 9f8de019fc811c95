// Whether the administrator's cycle moves, as a task sees it from the cycle number in the segment's header. A cycle
// that has stood still for longer than the limit has stopped renewing what the tasks keep, and what a task serves is
// old from then until a whole cycle has run after it, in which every task has had a turn again.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace velmora {

class StandstillWatch {
public:
    using Clock = std::chrono::steady_clock;

    enum class Change : std::uint8_t { None, Stopped, Resumed };

    void SetLimit(Clock::duration limit);

    // Any thread may tell what it reads, as often as it likes; the watch is only as exact as the most frequent caller.
    bool Moving(std::int32_t cycleNo, Clock::time_point now);

    // The change since the last call, for the one thread that journals it.
    Change TakeChange();

    Clock::duration Limit() const;

private:
    bool Judge(std::int32_t cycleNo, Clock::time_point now);

    mutable std::mutex mutex_;
    Clock::duration limit_ = Clock::duration::max();
    std::optional<std::int32_t> seen_;
    Clock::time_point since_;              // when `seen_` was first read
    std::optional<std::int32_t> stoodAt_;  // the cycle that stood too long, until a whole cycle has run after it
    bool moving_ = true;
    bool reported_ = true;  // what TakeChange last told
};

}  // namespace velmora
