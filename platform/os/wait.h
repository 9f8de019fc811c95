// Deadlines and the one wait of the system. Events, processes, sockets and serial ports are all descriptors, so a
// loop waits for any mix of them, and for the descriptor that tells it to stop.
#pragma once

#include <chrono>
#include <initializer_list>
#include <span>

#include "platform/os/descriptor.h"

namespace velmora {

// A moment on the monotonic clock. A duration converts to the moment that far from now.
class VELMORA_API Deadline {
public:
    using Clock = std::chrono::steady_clock;

    constexpr Deadline(Clock::time_point moment) : moment_{moment} {}
    template <typename Rep, typename Period>
    Deadline(std::chrono::duration<Rep, Period> fromNow)
        : moment_{Clock::now() + std::chrono::ceil<Clock::duration>(fromNow)} {}

    // The runtime's convention for time-outs: 0 polls and a negative value waits without limit.
    static Deadline FromTimeout(int milliseconds);

    constexpr Clock::time_point Moment() const { return moment_; }
    constexpr bool IsNever() const { return moment_ == Clock::time_point::max(); }
    bool Passed() const { return Clock::now() >= moment_; }
    Clock::duration Remaining() const;  // never negative

    friend constexpr auto operator<=>(const Deadline&, const Deadline&) = default;

private:
    Clock::time_point moment_;
};

inline constexpr Deadline kForever{Deadline::Clock::time_point::max()};
inline constexpr Deadline kNoWait{Deadline::Clock::time_point{}};

enum class Readiness { Readable, Writable };

// One thing to wait for. An item without a descriptor is skipped but keeps its index.
struct WaitItem {
    constexpr WaitItem(int descriptor, Readiness wanted = Readiness::Readable) : fd{descriptor}, readiness{wanted} {}

    int fd;
    Readiness readiness;
};

inline constexpr int kWaitTimedOut = -1;
inline constexpr int kWaitFailed = -2;

// The index of the first item that is ready (a hang-up or error counts), kWaitTimedOut or kWaitFailed.
// It consumes nothing, and signals do not interrupt it.
VELMORA_API int WaitAny(std::span<const WaitItem> items, Deadline deadline);

inline int WaitAny(std::initializer_list<WaitItem> items, Deadline deadline) {
    return WaitAny(std::span{items.begin(), items.size()}, deadline);
}

// What ends a blocking operation early: its deadline, or `stop` becoming readable.
struct WaitLimit {
    Deadline deadline = kForever;
    int stop = kNoDescriptor;
};

// Every status but Ok also sets errno: ETIMEDOUT, ECONNRESET or EPIPE, ECANCELED, or the error itself.
enum class IoStatus { Ok, Timeout, Closed, Stopped, Error };

// Waits for one item. A stop request wins over readiness.
VELMORA_API IoStatus WaitFor(WaitItem item, WaitLimit limit);

// Sleeps until the deadline; false when stopped first.
VELMORA_API bool Pause(WaitLimit limit);

// An event between the threads of one process. It stays set until it is taken, so as a stop descriptor it is simply
// never taken. Throws std::system_error when the process is out of descriptors.
class VELMORA_API LocalEvent {
public:
    LocalEvent();

    int Fd() const { return descriptor_.Fd(); }
    void Set() const;   // safe in a signal handler
    bool Take() const;  // clears it; true when it was set
    bool IsSet() const;

private:
    Descriptor descriptor_;
};

// Descriptors watched through one, which is readable while any of them is ready (a hang-up or error counts). The
// kernel keeps the set from one wait to the next, so a wait on it costs the same however many it holds, where a wait
// on all of them would look at each every time. A descriptor must be removed before it is handed to another owner;
// one that is closed leaves the set by itself. Throws std::system_error when the process is out of descriptors.
class VELMORA_API ReadinessSet {
public:
    ReadinessSet();

    int Fd() const { return descriptor_.Fd(); }
    bool Add(int fd) const;  // false, with errno, when the kernel could not take it
    void Remove(int fd) const;

private:
    Descriptor descriptor_;
};

}  // namespace velmora
