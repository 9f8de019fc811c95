// Timers of the main thread. A timer never enters its handler twice, not even under a modal dialog that the handler
// opens, and a handler may stop, restart or destroy its timer.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class TTimer {
public:
    using Handler = std::function<void()>;
    struct State;

    TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    ~TTimer();

    // Both count from now, also when the timer is running. Ticks that were missed are not made up.
    void Start(std::chrono::milliseconds period, Handler handler);
    void StartOnce(std::chrono::milliseconds delay, Handler handler);
    void Stop();
    bool Active() const;

private:
    std::shared_ptr<State> state_;
};

// The event loop's side.
namespace timers {

using Time = std::chrono::steady_clock::time_point;

Time Now();
// Null brings the real clock back.
void SetClock(std::function<Time()> clock);
std::optional<Time> NextDue();
void RunDue();
// Called whenever NextDue may have come nearer.
void SetRescheduleHook(std::function<void()> hook);

}  // namespace timers
}  // namespace velmora
