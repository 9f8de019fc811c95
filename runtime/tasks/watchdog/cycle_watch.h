// Counts the time since the last turn of the work cycle, and tells when the cycle has stalled and when it is back.
// It also keeps the books of a hardware timer, which are only journal lines. It has no clock: time is handed in.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

constexpr int kExtremeDelayMs = 5000;
constexpr int kRebootDelayMs = 8000;

// All zero for none.
struct HardwareTimer {
    int pcType = 0;
    int value = 0;  // in the board's own points
    int resetMs = 0;
};

class CycleWatch {
public:
    explicit CycleWatch(int activateDelayMs) : activateDelay_{activateDelayMs}, activateRemain_{activateDelayMs} {}
    ~CycleWatch();

    // True once for each stall.
    bool Advance(std::int64_t elapsedMs, bool cycleRuns);

    // The task has had its turn. True when that ends a stall.
    bool Feed();

    // A new configuration gives the tasks the activation delay to settle.
    void Postpone();
    void UseTimer(const HardwareTimer& timer);

    void Dump(std::string_view script) const;

private:
    void AwaitActivation(std::int64_t elapsedMs);
    bool CountDelay();
    void ResetTimer() const;
    void SwitchOff(std::string_view reason);

    HardwareTimer timer_;
    bool on_ = false;
    bool stalled_ = false;
    int activateDelay_;
    std::int64_t activateRemain_;
    std::int64_t sinceTurn_ = 0;
};

}  // namespace velmora
