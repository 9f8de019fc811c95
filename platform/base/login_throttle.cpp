#include "platform/base/login_throttle.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace velmora {
namespace {

// Enough addresses and names that a crowd of them is still remembered, few enough that a crowd cannot fill the
// memory.
constexpr std::size_t kMostRemembered = 4096;

enum Outcome { kNothingChecked, kFailure, kSuccess };

}  // namespace

LoginThrottle::Attempt::Attempt(LoginThrottle& throttle, std::string address, std::string user, Held held)
    : throttle_{&throttle}, address_{std::move(address)}, user_{std::move(user)}, held_{held}, locked_{!held.user} {}

LoginThrottle::Attempt::Attempt(Attempt&& other) noexcept
    : throttle_{std::exchange(other.throttle_, nullptr)},
      address_{std::move(other.address_)},
      user_{std::move(other.user_)},
      held_{other.held_},
      locked_{other.locked_} {}

LoginThrottle::Attempt::~Attempt() {
    End(locked_ ? kFailure : kNothingChecked);
}

bool LoginThrottle::Attempt::Failed() {
    return End(kFailure);
}

void LoginThrottle::Attempt::Succeeded() {
    End(kSuccess);
}

bool LoginThrottle::Attempt::End(int outcome) {
    if (throttle_ == nullptr) return false;
    return std::exchange(throttle_, nullptr)->Finish(*this, outcome);
}

std::chrono::milliseconds LoginThrottle::DelayOf(int attempt) const {
    const int beyond = attempt - limits_.freeFailures;
    if (beyond < 0) return {};
    const int doublings = std::min(beyond, 16);
    return std::min(limits_.firstDelay * (1 << doublings), limits_.longestDelay);
}

LoginThrottle::Attempt LoginThrottle::Begin(const std::string& address, const std::string& user) {
    std::unique_lock lock{mutex_};
    if (sources_.size() >= kMostRemembered || users_.size() >= kMostRemembered) Forget(Clock::now());
    Source& source = sources_[address];
    ++source.waiting;
    // Failures count until the address has been quiet for a while.
    const auto forgetOld = [&] {
        if (Clock::now() - source.lastEnd > limits_.memory) source.failures = 0;
    };
    forgetOld();
    // Nothing is checked for a locked user, so its attempt waits as one connection's would, and takes nobody's turn.
    const auto refuseLocked = [&] {
        const std::chrono::milliseconds delay = DelayOf(source.failures);
        lock.unlock();
        std::this_thread::sleep_for(delay);
        return Attempt{*this, address, user, {}};
    };
    if (Clock::now() < users_[user].lockedUntil) return refuseLocked();

    // One attempt of an address at a time, each after the wait that its count of failures asks, so that parallel
    // connections guess no faster than one.
    sourceFree_.wait(lock, [&] { return !source.checking; });
    if (Clock::now() < users_[user].lockedUntil) return refuseLocked();
    source.checking = true;
    forgetOld();
    const Clock::time_point turn = std::max(Clock::now(), source.lastEnd + DelayOf(source.failures));
    lock.unlock();
    std::this_thread::sleep_until(turn);
    lock.lock();

    userFree_.wait(lock, [&] { return !users_[user].checking; });
    User& held = users_[user];
    const Clock::time_point now = Clock::now();
    if (now - held.last > limits_.memory) held.failures = 0;
    held.checking = now >= held.lockedUntil;
    held.last = now;
    return Attempt{*this, address, user, {.turn = true, .user = held.checking}};
}

bool LoginThrottle::Finish(const Attempt& attempt, int outcome) {
    bool lockedNow = false;
    {
        const std::lock_guard lock{mutex_};
        const Clock::time_point now = Clock::now();
        Source& source = sources_[attempt.address_];
        source.waiting = std::max(0, source.waiting - 1);
        source.last = now;
        if (attempt.held_.turn) {
            source.checking = false;
            source.lastEnd = now;
        }
        User& held = users_[attempt.user_];
        held.last = now;
        if (attempt.held_.user) held.checking = false;
        if (outcome == kFailure) {
            ++source.failures;
            // A refusal of a user already locked neither adds to it nor makes it longer.
            if (attempt.held_.user && ++held.failures >= limits_.lockFailures && limits_.lockFailures > 0) {
                held.failures = 0;
                held.lockedUntil = now + limits_.lockTime;
                lockedNow = true;
            }
        } else if (outcome == kSuccess) {
            source.failures = 0;
            held.failures = 0;
        }
    }
    userFree_.notify_all();
    sourceFree_.notify_all();
    return lockedNow;
}

void LoginThrottle::Forget(Clock::time_point now) {
    std::erase_if(sources_, [&](const auto& item) {
        return item.second.waiting == 0 && now - item.second.last > limits_.memory;
    });
    std::erase_if(users_, [&](const auto& item) {
        return !item.second.checking && now - item.second.last > limits_.memory && now >= item.second.lockedUntil;
    });
    // Still full: the idle ones that were quiet longest go first.
    const auto dropOldest = [](auto& map, const auto& isIdle) {
        while (map.size() >= kMostRemembered) {
            auto oldest = map.end();
            for (auto item = map.begin(); item != map.end(); ++item) {
                if (isIdle(item->second) && (oldest == map.end() || item->second.last < oldest->second.last)) {
                    oldest = item;
                }
            }
            if (oldest == map.end()) return;
            map.erase(oldest);
        }
    };
    dropOldest(sources_, [](const Source& source) { return source.waiting == 0; });
    dropOldest(users_, [&](const User& held) { return !held.checking && now >= held.lockedUntil; });
}

}  // namespace velmora
