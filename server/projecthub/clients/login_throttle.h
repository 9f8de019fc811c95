// Slows down whoever keeps guessing passwords. After a few failed logins from one address, every further attempt from
// there waits before it is checked, twice as long each time up to a limit, until a login from that address succeeds or
// it has been quiet for a while. Any thread may call it.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace velmora {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeFailures = 3;
    static constexpr std::chrono::milliseconds kFirstDelay{250};
    static constexpr std::chrono::milliseconds kLongestDelay{4000};
    static constexpr std::chrono::minutes kMemory{15};

    // How long the next attempt from the address waits.
    std::chrono::milliseconds DelayFor(const std::string& address, Clock::time_point now = Clock::now());
    void Failed(const std::string& address, Clock::time_point now = Clock::now());
    void Succeeded(const std::string& address);

private:
    struct Failures {
        int count = 0;
        Clock::time_point last{};
    };

    void Forget(Clock::time_point now);

    std::mutex mutex_;
    std::map<std::string, Failures> failures_;
};

}  // namespace velmora
