// The cycle's alarm clock: a thread that counts a wait down in the work header and then sends TIMER to the CYCLE
// record. It ticks every millisecond while tasks work, for those who watch Hint Time, and rarely in the pause.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/shm/segment.h"
#include "runtime/admin/administrator/own_record.h"

namespace velmora {

class HintTimer {
public:
    HintTimer(const TablePointers& work, const OwnRecord& cycle) : work_{work}, cycle_{cycle} {}
    ~HintTimer() { Stop(); }

    bool Start();
    void Stop();

    // Each of these withdraws the previous alarm, also one that has gone off but was not yet received.
    void Arm(int milliseconds);
    void ArmForTick(std::uint32_t clockCounter);
    void Disarm();

    // Changes what the thread reads, the cycle's state and the hint times it adds to, so that no tick sees half of
    // the change or undoes it. The change must not call the timer.
    template <typename Change>
    void Apply(Change&& change) {
        const std::scoped_lock lock{mutex_};
        change();
    }

private:
    using Clock = std::chrono::steady_clock;

    void ArmAt(Clock::time_point due);
    void Run();

    // Under the mutex.
    bool TasksWork() const;
    Clock::time_point NextTick(Clock::time_point now) const;
    void Tick();
    int ReadCycleClock();
    void ShowTimeLeft(Clock::time_point now) const;

    const TablePointers& work_;
    const OwnRecord& cycle_;

    std::mutex mutex_;
    std::condition_variable changed_;
    Clock::time_point due_;
    Clock::time_point plannedTick_;
    std::uint32_t lastReading_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velmora
