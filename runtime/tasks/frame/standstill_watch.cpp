#include "runtime/tasks/frame/standstill_watch.h"

namespace velmora {
namespace {

// Begun and ended after the one that stood: every task has had its turn in it.
constexpr std::uint32_t kCyclesToRenew = 2;

}  // namespace

void StandstillWatch::SetLimit(Clock::duration limit) {
    const std::lock_guard lock{mutex_};
    limit_ = limit;
}

StandstillWatch::Clock::duration StandstillWatch::Limit() const {
    const std::lock_guard lock{mutex_};
    return limit_;
}

bool StandstillWatch::Moving(std::int32_t cycleNo, Clock::time_point now) {
    const std::lock_guard lock{mutex_};
    moving_ = Judge(cycleNo, now);
    return moving_;
}

bool StandstillWatch::Judge(std::int32_t cycleNo, Clock::time_point now) {
    if (!seen_) {
        seen_ = cycleNo;
        since_ = now;
    } else if (cycleNo != *seen_) {
        if (now - since_ > limit_) stoodAt_ = *seen_;
        seen_ = cycleNo;
        since_ = now;
    }
    if (now - since_ > limit_) {
        stoodAt_ = *seen_;
        return false;
    }
    if (!stoodAt_) return true;
    if (static_cast<std::uint32_t>(cycleNo) - static_cast<std::uint32_t>(*stoodAt_) < kCyclesToRenew) return false;
    stoodAt_.reset();
    return true;
}

StandstillWatch::Change StandstillWatch::TakeChange() {
    const std::lock_guard lock{mutex_};
    if (moving_ == reported_) return Change::None;
    reported_ = moving_;
    return moving_ ? Change::Resumed : Change::Stopped;
}

}  // namespace velmora
