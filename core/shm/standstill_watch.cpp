#include "core/shm/standstill_watch.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/shm/cycle_limits.h"

namespace velmora {
namespace {

// Begun and ended after the one that stood: every task has had its turn in it.
constexpr std::uint32_t kCyclesToRenew = 2;

// Written by the administrator's process. The header lies at the start of the segment, which stays where it was
// mapped while the reader has it, and these words at 4-byte boundaries in it.
static_assert(offsetof(SegmentHeader, cycleNo) % 4 == 0 && offsetof(SegmentHeader, cycleState) % 4 == 0 &&
              sizeof(CycleState) == sizeof(std::int32_t) && std::atomic_ref<std::int32_t>::is_always_lock_free);
std::int32_t HeaderWord(const SegmentHeader& header, std::size_t offset) {
    auto* const bytes = reinterpret_cast<std::byte*>(const_cast<SegmentHeader*>(&header));
    return std::atomic_ref{*reinterpret_cast<std::int32_t*>(bytes + offset)}.load(std::memory_order_relaxed);
}

// When the present cycle began, on the steady clock that the administrator stamps it with; none while it has not
// begun, nor when the two words of the stamp were read in the middle of their writing.
static_assert(offsetof(SegmentHeader, cycleStamp) % 4 == 0 && sizeof(double) == 2 * sizeof(std::int32_t));
std::optional<StandstillWatch::Clock::time_point> CycleBegin(const SegmentHeader& header) {
    const auto read = [&] {
        const std::array<std::int32_t, 2> words{HeaderWord(header, offsetof(SegmentHeader, cycleStamp)),
                                                HeaderWord(header, offsetof(SegmentHeader, cycleStamp) + 4)};
        return words;
    };
    const std::array<std::int32_t, 2> first = read();
    if (read() != first) return std::nullopt;
    const auto milliseconds = std::bit_cast<double>(first);
    if (!(milliseconds > 0) || !std::isfinite(milliseconds)) return std::nullopt;
    return StandstillWatch::Clock::time_point{std::chrono::duration_cast<StandstillWatch::Clock::duration>(
        std::chrono::duration<double, std::milli>{milliseconds})};
}

}  // namespace

void StandstillWatch::SetLimit(Clock::duration limit) {
    limit_.store(limit.count());
}

StandstillWatch::Clock::duration StandstillWatch::Limit() const {
    return Clock::duration{limit_.load()};
}

bool StandstillWatch::Moving(std::int32_t cycleNo, Clock::time_point now) {
    const bool moving = Judge(cycleNo, now.time_since_epoch().count());
    moving_.store(moving);
    return moving;
}

void StandstillWatch::Rest() {
    seen_.store(kNone);
    stoodAt_.store(kNone);
    moving_.store(true);
}

// Threads that judge at once may each take the number for new; the later time of its first reading stands.
bool StandstillWatch::Judge(std::int32_t cycleNo, std::int64_t now) {
    const std::int64_t limit = limit_.load();
    std::int64_t seen = seen_.load();
    std::int64_t since = since_.load();
    if (seen != cycleNo) {
        if (seen != kNone && now - since > limit) stoodAt_.store(seen);
        since_.store(now);
        seen_.store(cycleNo);
        seen = cycleNo;
        since = now;
    }
    if (now - since > limit) {
        stoodAt_.store(seen);
        return false;
    }
    std::int64_t stoodAt = stoodAt_.load();
    if (stoodAt == kNone) return true;
    if (CyclesSince(cycleNo, static_cast<std::int32_t>(stoodAt)) < kCyclesToRenew) return false;
    stoodAt_.compare_exchange_strong(stoodAt, kNone);
    return true;
}

StandstillWatch::Change StandstillWatch::TakeChange() {
    const bool moving = moving_.load();
    if (reported_.exchange(moving) == moving) return Change::None;
    return moving ? Change::Resumed : Change::Stopped;
}

bool StandstillWatch::Moving(const SegmentHeader& header) {
    const auto state = static_cast<CycleState>(HeaderWord(header, offsetof(SegmentHeader, cycleState)));
    if (state == CycleState::Stop || state == CycleState::None) {
        Rest();
        return true;
    }
    const std::int32_t cycleNo = SegmentCycleNo(header);
    const Clock::time_point now = Clock::now();
    // A reader that comes to a cycle times it from its begin: one that has stood still for long already is so at once.
    if (seen_.load() == kNone) {
        if (const std::optional<Clock::time_point> begun = CycleBegin(header); begun && *begun <= now) {
            since_.store(begun->time_since_epoch().count());
            seen_.store(cycleNo);
        }
    }
    return Moving(cycleNo, now);
}

std::int32_t SegmentCycleNo(const SegmentHeader& header) {
    return HeaderWord(header, offsetof(SegmentHeader, cycleNo));
}

bool CycleIsMoving(StandstillWatch& watch, const TablePointers& tables) {
    if (tables.header == nullptr) return true;
    watch.SetLimit(std::chrono::milliseconds{LongestCycleStandstill(tables)});
    return watch.Moving(*tables.header);
}

}  // namespace velmora
