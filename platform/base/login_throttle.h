// Slows down whoever keeps guessing passwords, however many connections they open at once.
//
// Failures are counted per source address and per user name. After a few failures from one address every further
// attempt from there waits its turn, spaced from the one before by a delay that doubles up to a limit: parallel
// attempts queue up behind each other, so a crowd of connections guesses no faster than one. The count of an address
// ends with a login from there that succeeds, or after a quiet while. A user name is checked by one attempt at a time,
// and after a number of failures in a row it is locked for a while: every attempt on it is then refused unchecked,
// after the wait of its address, but in no queue.
// Any thread may call it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace velmora {

struct LoginLimits {
    int freeFailures = 3;  // of an address, before its attempts wait
    std::chrono::milliseconds firstDelay{250};
    std::chrono::milliseconds longestDelay{4000};
    std::chrono::minutes memory{15};  // how long an address's failures, or a user's, are remembered
    int lockFailures = 10;            // of a user in a row, that lock it; 0 never locks
    std::chrono::minutes lockTime{15};
};

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // One check of a password. It begins once the address's turn has come and no other attempt checks the user; it
    // ends with Failed, Succeeded, or, when it checked nothing, its destruction.
    class Attempt {
    public:
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        Attempt(Attempt&& other) noexcept;
        Attempt& operator=(Attempt&&) = delete;
        ~Attempt();

        // The user is locked: the password must not be checked. The attempt counts as failed.
        bool Locked() const { return locked_; }
        // True when this failure has locked the user.
        bool Failed();
        void Succeeded();

    private:
        friend class LoginThrottle;
        struct Held {
            bool turn = false;  // of its address
            bool user = false;  // the user's check
        };
        Attempt(LoginThrottle& throttle, std::string address, std::string user, Held held);
        bool End(int outcome);

        LoginThrottle* throttle_;
        std::string address_;
        std::string user_;
        Held held_;
        bool locked_;
    };

    explicit LoginThrottle(LoginLimits limits = {}) : limits_{limits} {}

    // Waits for the attempt's turn.
    Attempt Begin(const std::string& address, const std::string& user);

    const LoginLimits& Limits() const { return limits_; }
    // Before the first attempt.
    void SetLimits(const LoginLimits& limits) { limits_ = limits; }

private:
    struct Source {
        int failures = 0;
        int waiting = 0;  // attempts that have begun and not ended
        bool checking = false;
        Clock::time_point last{};
        Clock::time_point lastEnd{};
    };
    struct User {
        int failures = 0;
        bool checking = false;
        Clock::time_point last{};
        Clock::time_point lockedUntil{};
    };

    std::chrono::milliseconds DelayOf(int attempt) const;
    void Forget(Clock::time_point now);
    bool Finish(const Attempt& attempt, int outcome);

    LoginLimits limits_;
    std::mutex mutex_;
    std::condition_variable userFree_;
    std::condition_variable sourceFree_;
    std::map<std::string, Source> sources_;
    std::map<std::string, User> users_;
};

}  // namespace velmora
