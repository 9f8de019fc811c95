#include "server/projecthub/clients/login_throttle.h"

#include <algorithm>

namespace velmora {
namespace {

// Enough addresses that a crowd of them is still remembered, few enough that a crowd cannot fill the memory.
constexpr std::size_t kMostRemembered = 4096;

}  // namespace

std::chrono::milliseconds LoginThrottle::DelayFor(const std::string& address, Clock::time_point now) {
    const std::lock_guard lock{mutex_};
    const auto found = failures_.find(address);
    if (found == failures_.end() || now - found->second.last > kMemory) return {};
    const int beyond = found->second.count - kFreeFailures;
    if (beyond < 0) return {};
    const int doublings = std::min(beyond, 8);
    return std::min(kFirstDelay * (1 << doublings), kLongestDelay);
}

void LoginThrottle::Failed(const std::string& address, Clock::time_point now) {
    const std::lock_guard lock{mutex_};
    if (failures_.size() >= kMostRemembered) Forget(now);
    Failures& failures = failures_[address];
    if (now - failures.last > kMemory) failures.count = 0;
    ++failures.count;
    failures.last = now;
}

void LoginThrottle::Succeeded(const std::string& address) {
    const std::lock_guard lock{mutex_};
    failures_.erase(address);
}

void LoginThrottle::Forget(Clock::time_point now) {
    std::erase_if(failures_, [&](const auto& item) { return now - item.second.last > kMemory; });
    // Still full: the oldest go first.
    while (failures_.size() >= kMostRemembered) {
        failures_.erase(std::ranges::min_element(failures_, {}, [](const auto& item) { return item.second.last; }));
    }
}

}  // namespace velmora
