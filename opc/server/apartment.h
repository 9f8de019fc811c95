// The server's one apartment: every client call, from whichever connection's thread, and every timer tick run under
// one lock, one after another, so that server objects, groups and enumerators need no locks of their own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace velmora {

// The apartment's lock: taken again by the thread that holds it, and let go for a while, however deep, by Leave.
class ApartmentMutex {
public:
    void lock();
    void unlock();

    // Lets go of it, when this thread holds it, and gives the depth to which it did: 0 when it did not.
    int Leave();
    // Takes it back to the depth that Leave gave.
    void Return(int depth);

private:
    std::mutex mutex_;
    std::condition_variable free_;
    std::thread::id owner_;
    int depth_ = 0;
};

class Apartment {
public:
    static ApartmentMutex& Mutex();
    [[nodiscard]] static std::unique_lock<ApartmentMutex> Enter() { return std::unique_lock{Mutex()}; }

    // Lets every other call and tick in while the caller waits for something outside the server (a command's
    // outcome), and takes the apartment back at its end. What the caller held of the server's objects may have
    // changed meanwhile: it looks again.
    class Away {
    public:
        Away() : depth_{Mutex().Leave()} {}
        Away(const Away&) = delete;
        Away& operator=(const Away&) = delete;
        ~Away() { Mutex().Return(depth_); }

    private:
        int depth_;
    };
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

// Jobs run one after another, in the order posted, on a thread of its own and each in the apartment: work that may
// leave the apartment for a long wait, which would otherwise hold up the timers of every other object.
class ApartmentQueue {
public:
    ApartmentQueue();
    ApartmentQueue(const ApartmentQueue&) = delete;
    ApartmentQueue& operator=(const ApartmentQueue&) = delete;
    ~ApartmentQueue();

    void Post(std::function<void()> job);
    // Waits, outside the apartment, until every job posted has run.
    void Finish();

private:
    void Run(const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;
    std::jthread thread_;
};

}  // namespace velmora
