#include "runtime/tasks/watchdog/cycle_watch.h"

#include <utility>

#include "core/log/log.h"

namespace velmora {
namespace {

std::string PcTypeName(const HardwareTimer& timer) {
    return timer.pcType == 0 ? "(none)" : std::to_string(timer.pcType);
}

}  // namespace

CycleWatch::~CycleWatch() {
    SwitchOff("stop the task");
}

bool CycleWatch::Advance(std::int64_t elapsedMs, bool cycleRuns) {
    LogPrintf(kLogTrace, "Extreme Timer Handler, timer inc %d ms\n", elapsedMs);
    if (!cycleRuns) {
        SwitchOff("stop the cycle");
        activateRemain_ = activateDelay_;
        sinceTurn_ = 0;
        return false;
    }
    if (activateRemain_ > 0) {
        AwaitActivation(elapsedMs);
        return false;
    }
    if (timer_.resetMs != 0 && !std::exchange(on_, true)) LogPrint(kLogRuntime, "Watchdog activated\n");

    // Judged before it grows: a turn that is waiting behind a late wake-up gets its chance first.
    const bool stallBegins = CountDelay();
    sinceTurn_ += elapsedMs;
    return stallBegins;
}

void CycleWatch::AwaitActivation(std::int64_t elapsedMs) {
    LogPrintf(kLogDebug, "Watchdog will be activated for %d ms\n", activateRemain_);
    ResetTimer();
    if (on_ && activateRemain_ <= elapsedMs) LogPrint(kLogRuntime, "Watchdog enabled\n");
    activateRemain_ -= elapsedMs;
    sinceTurn_ = 0;
}

bool CycleWatch::CountDelay() {
    const std::int64_t rebootPoint = 2 * timer_.resetMs - sinceTurn_ + kRebootDelayMs;
    const bool stallBegins = sinceTurn_ >= kExtremeDelayMs && !std::exchange(stalled_, true);
    if (stallBegins) {
        LogPrintf(kLogError, "Extreme situation, cycle is DELAYED for %d ms, REBOOT at %d ms !!!\n", sinceTurn_,
                  rebootPoint);
    }
    if (sinceTurn_ < kRebootDelayMs) {
        ResetTimer();
    } else {
        LogPrintf(kLogDebug, "System will reboot at %d ms!\n", rebootPoint);
    }
    return stallBegins;
}

bool CycleWatch::Feed() {
    sinceTurn_ = 0;
    LogPrint(kLogDebug, "Reboot timer reset due to the WORK event\n");
    ResetTimer();
    return std::exchange(stalled_, false);
}

void CycleWatch::Postpone() {
    activateRemain_ = activateDelay_;
    if (on_) LogPrintf(kLogRuntime, "Watchdog disabled for %d ms\n", activateRemain_);
}

void CycleWatch::UseTimer(const HardwareTimer& timer) {
    LogPrintf(kLogRuntime,
              "SHM update: PC type '%s', WDT %d pt, reset %d ms, extreme %d ms, reboot %d ms, activate %d ms\n",
              PcTypeName(timer), timer.value, timer.resetMs, kExtremeDelayMs, kRebootDelayMs, activateDelay_);
    if (timer.pcType != timer_.pcType) SwitchOff("change the PC type");
    timer_ = timer;
}

void CycleWatch::ResetTimer() const {
    if (on_) LogPrint(kLogDebug, "Watchdog reset\n");
}

void CycleWatch::SwitchOff(std::string_view reason) {
    if (std::exchange(on_, false)) LogPrintf(kLogRuntime, "Watchdog deactivated due to %s\n", reason);
}

void CycleWatch::Dump(std::string_view script) const {
    LogPrintf(kLogRuntime, "PC Type:          %s\n", PcTypeName(timer_));
    LogPrintf(kLogRuntime, "WD Timer Value:   %d pt\n", timer_.value);
    LogPrintf(kLogRuntime, "WD Reset Time:    %d ms\n", timer_.resetMs);
    LogPrintf(kLogRuntime, "WD State:         %s\n", on_ ? "ON" : "OFF");
    LogPrintf(kLogRuntime, "Activate Delay:   %d ms\n", activateDelay_);
    LogPrintf(kLogRuntime, "Activate Remain:  %d ms\n", activateRemain_);
    LogPrintf(kLogRuntime, "Extreme Delay:    %d ms\n", kExtremeDelayMs);
    LogPrintf(kLogRuntime, "Reboot Delay:     %d ms\n", kRebootDelayMs);
    LogPrintf(kLogRuntime, "Reboot Timer:     %d ms\n", sinceTurn_);
    LogPrintf(kLogRuntime, "Extreme BAT-File: %s\n", script.empty() ? "(null)" : script);
    LogPrintf(kLogRuntime, "Extreme Now:      %s\n", stalled_ ? "YES" : "NO");
}

}  // namespace velmora
