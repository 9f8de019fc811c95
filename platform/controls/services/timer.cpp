#include "platform/controls/services/timer.h"

#include <algorithm>
#include <vector>

#include "platform/controls/services/exception_guard.h"

namespace velmora {

struct TTimer::State {
    timers::Time due;
    std::optional<std::chrono::milliseconds> period;
    Handler handler;
    bool active = false;
    bool firing = false;

    bool IsDue(timers::Time now) const { return active && !firing && due <= now; }
};

namespace {

using StatePtr = std::shared_ptr<TTimer::State>;

struct Schedule {
    std::vector<StatePtr> active;
    std::function<timers::Time()> clock;
    std::function<void()> hook;
};

// Never destroyed, since a static object may hold a timer.
Schedule& TheSchedule() {
    static Schedule& schedule = *new Schedule;
    return schedule;
}

void Reschedule() {
    if (TheSchedule().hook) TheSchedule().hook();
}

void Deactivate(const StatePtr& state) {
    if (!state->active) return;
    state->active = false;
    std::erase(TheSchedule().active, state);
}

void Fire(const StatePtr& state, timers::Time now) {
    if (state->period) {
        state->due += *state->period;
        if (state->due <= now) state->due = now + *state->period;
    } else {
        Deactivate(state);
    }
    state->firing = true;
    Reschedule();  // the others must go on if this handler opens a dialog
    Guarded(TTimer::Handler{state->handler});
    state->firing = false;
}

}  // namespace

TTimer::TTimer() = default;

TTimer::~TTimer() {
    Stop();
}

void TTimer::Start(std::chrono::milliseconds period, Handler handler) {
    StartOnce(period, std::move(handler));
    state_->period = std::max(period, std::chrono::milliseconds{1});
}

void TTimer::StartOnce(std::chrono::milliseconds delay, Handler handler) {
    if (!state_) state_ = std::make_shared<State>();
    if (!state_->active) TheSchedule().active.push_back(state_);
    state_->active = true;
    state_->due = timers::Now() + delay;
    state_->period.reset();
    state_->handler = std::move(handler);
    Reschedule();
}

void TTimer::Stop() {
    if (state_) Deactivate(state_);
}

bool TTimer::Active() const {
    return state_ && state_->active;
}

namespace timers {

Time Now() {
    return TheSchedule().clock ? TheSchedule().clock() : std::chrono::steady_clock::now();
}

void SetClock(std::function<Time()> clock) {
    TheSchedule().clock = std::move(clock);
}

std::optional<Time> NextDue() {
    std::optional<Time> next;
    for (const StatePtr& state : TheSchedule().active) {
        if (!state->firing && (!next || state->due < *next)) next = state->due;
    }
    return next;
}

void RunDue() {
    const Time now = Now();
    std::vector<StatePtr> due = TheSchedule().active;
    std::erase_if(due, [&](const StatePtr& state) { return !state->IsDue(now); });
    std::ranges::stable_sort(due, {}, [](const StatePtr& state) { return state->due; });
    for (const StatePtr& state : due) {
        if (state->IsDue(now)) Fire(state, now);
    }
}

void SetRescheduleHook(std::function<void()> hook) {
    TheSchedule().hook = std::move(hook);
}

}  // namespace timers
}  // namespace velmora
