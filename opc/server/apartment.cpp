#include "opc/server/apartment.h"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

class Scheduler {
public:
    static Scheduler& Instance() {
        static Scheduler scheduler;
        return scheduler;
    }

    std::uint64_t Add(std::chrono::milliseconds interval, std::function<void()> tick) {
        const std::lock_guard lock{mutex_};
        const std::uint64_t id = ++lastId_;
        entries_.emplace(id, Entry{.next = Clock::now() + interval, .interval = interval, .tick = std::move(tick)});
        ++added_;
        changed_.notify_one();
        return id;
    }

    void Remove(std::uint64_t id) {
        const std::lock_guard lock{mutex_};
        entries_.erase(id);
    }

private:
    struct Entry {
        Clock::time_point next;
        std::chrono::milliseconds interval;
        std::function<void()> tick;
    };

    Scheduler() : thread_([this](const std::stop_token& stop) { Run(stop); }) {}

    void Run(const std::stop_token& stop) {
        std::unique_lock lock{mutex_};
        while (!stop.stop_requested()) {
            const auto due =
                std::ranges::min_element(entries_, {}, [](const auto& entry) { return entry.second.next; });
            if (due == entries_.end()) {
                changed_.wait(lock, stop, [&] { return !entries_.empty(); });
                continue;
            }
            if (due->second.next > Clock::now()) {
                // A timer added meanwhile may be due sooner than this one. The time is copied: the entry may be
                // removed while the lock is let go.
                const std::uint64_t added = added_;
                const Clock::time_point next = due->second.next;
                changed_.wait_until(lock, stop, next, [&] { return added_ != added; });
                continue;
            }
            const std::uint64_t id = due->first;
            // A late timer keeps its rhythm but does not catch up on the ticks it missed.
            due->second.next = std::max(due->second.next + due->second.interval, Clock::now());
            lock.unlock();
            RunInApartment(id);
            lock.lock();
        }
    }

    void RunInApartment(std::uint64_t id) {
        const auto apartment = Apartment::Enter();
        std::function<void()> tick;
        {
            const std::lock_guard lock{mutex_};
            const auto entry = entries_.find(id);
            if (entry == entries_.end()) return;  // stopped while we waited for the apartment
            tick = entry->second.tick;
        }
        tick();
    }

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::map<std::uint64_t, Entry> entries_;
    std::uint64_t lastId_ = 0;
    std::uint64_t added_ = 0;
    std::jthread thread_;
};

}  // namespace

void ApartmentMutex::lock() {
    std::unique_lock lock{mutex_};
    if (owner_ == std::this_thread::get_id()) {
        ++depth_;
        return;
    }
    free_.wait(lock, [&] { return depth_ == 0; });
    owner_ = std::this_thread::get_id();
    depth_ = 1;
}

void ApartmentMutex::unlock() {
    {
        const std::scoped_lock lock{mutex_};
        if (--depth_ > 0) return;
        owner_ = {};
    }
    free_.notify_one();
}

int ApartmentMutex::Leave() {
    int depth = 0;
    {
        const std::scoped_lock lock{mutex_};
        if (owner_ != std::this_thread::get_id()) return 0;
        depth = std::exchange(depth_, 0);
        owner_ = {};
    }
    free_.notify_one();
    return depth;
}

void ApartmentMutex::Return(int depth) {
    if (depth == 0) return;
    std::unique_lock lock{mutex_};
    free_.wait(lock, [&] { return depth_ == 0; });
    owner_ = std::this_thread::get_id();
    depth_ = depth;
}

ApartmentQueue::ApartmentQueue() : thread_([this](const std::stop_token& stop) { Run(stop); }) {}

ApartmentQueue::~ApartmentQueue() {
    Finish();
}

void ApartmentQueue::Post(std::function<void()> job) {
    {
        const std::lock_guard lock{mutex_};
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void ApartmentQueue::Finish() {
    std::unique_lock lock{mutex_};
    changed_.wait(lock, [&] { return jobs_.empty() && !running_; });
}

void ApartmentQueue::Run(const std::stop_token& stop) {
    std::unique_lock lock{mutex_};
    while (changed_.wait(lock, stop, [&] { return !jobs_.empty(); })) {
        const std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        {
            const auto apartment = Apartment::Enter();
            job();
        }
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

ApartmentMutex& Apartment::Mutex() {
    static ApartmentMutex mutex;
    return mutex;
}

void ApartmentTimer::Start(std::chrono::milliseconds interval, std::function<void()> tick) {
    Stop();
    id_ = Scheduler::Instance().Add(interval, std::move(tick));
}

void ApartmentTimer::Stop() {
    if (id_ != 0) Scheduler::Instance().Remove(std::exchange(id_, 0));
}

}  // namespace velmora
