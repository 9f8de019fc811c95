// The server's one apartment: every client call, from whichever connection's thread, and every timer tick run under
// one lock, one after another, so that server objects, groups and enumerators need no locks of their own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace velmora {

class Apartment {
public:
    static std::recursive_mutex& Mutex();
    [[nodiscard]] static std::unique_lock<std::recursive_mutex> Enter() { return std::unique_lock{Mutex()}; }
};

// A periodic callback that runs in the apartment. Stopping it, or destroying it, in the apartment guarantees that it
// does not run again.
class ApartmentTimer {
public:
    ApartmentTimer() = default;
    ApartmentTimer(const ApartmentTimer&) = delete;
    ApartmentTimer& operator=(const ApartmentTimer&) = delete;
    ~ApartmentTimer() { Stop(); }

    void Start(std::chrono::milliseconds interval, std::function<void()> tick);
    void Stop();
    bool IsRunning() const { return id_ != 0; }

private:
    std::uint64_t id_ = 0;
};

}  // namespace velmora
