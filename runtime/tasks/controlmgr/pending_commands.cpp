#include "runtime/tasks/controlmgr/pending_commands.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/log/log.h"
#include "core/points/point_io.h"
#include "core/queues/direct_queue.h"
#include "core/text/ini.h"

namespace velmora {

CommandTimes ReadCommandTimes(std::string_view options, int cycleSize) {
    const auto read = [&](std::string_view key, int fallback) {
        const std::int64_t number = IniReadInteger(options, kIniNoSection, key, fallback);
        const std::int64_t milliseconds = number < 0 ? -number * cycleSize : number;
        return static_cast<int>(std::min<std::int64_t>(milliseconds, std::numeric_limits<int>::max()));
    };
    const CommandTimes defaults;
    return {
        .impulseTime = read("ImpulseTime", defaults.impulseTime),
        .impulseReset = read("ImpulseReset", defaults.impulseReset),
        .calibrateReset = read("CalibrateReset", defaults.calibrateReset),
    };
}

PendingCommands::PendingCommands(const TablePointers& tables, Clock clock)
    : tables_{tables},
      clock_{std::move(clock)},
      pointEntries_(tables.points.size()),
      eventEntries_(tables.events.size()) {
    pendingPoints_.reserve(pointEntries_.size());
    pendingEvents_.reserve(eventEntries_.size());
}

// Under the lock, which orders it with the first turn.
PendingCommands::Expiry PendingCommands::ExpiryFromNow(const Lifetime& lifetime) const {
    if (turnsBegun_) return clock_() + static_cast<std::uint32_t>(std::clamp(lifetime.ms, 0, kDirectLifetimeMs));
    const int waits = lifetime.senderWaitsMs.value_or(kFirstTurnWaitMs);
    return clock_() + static_cast<std::uint32_t>(std::clamp(waits, 0, kFirstTurnWaitMs));
}

namespace {

// Of two expiry ticks, the sooner, across the wrap of the ticks.
std::uint32_t Sooner(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b) < 0 ? a : b;
}

}  // namespace

void PendingCommands::PostValue(int pointNo, ValueMode mode, double value, Done done, Lifetime lifetime) {
    std::unique_lock lock{mutex_};
    const Expiry expires = ExpiryFromNow(lifetime);
    if (!Admit(done, Part::Value, pointNo, expires)) {
        lock.unlock();
        return Tell({{std::move(done), false}});
    }
    PointEntry& entry = ListPoint(pointNo);
    entry.valueMode = mode;
    entry.value = value;
    entry.valueExpires = expires;
}

void PendingCommands::PostStatus(int pointNo, StatusMode mode, PointStatusWord mask, Done done, Lifetime lifetime) {
    std::unique_lock lock{mutex_};
    const Expiry own = ExpiryFromNow(lifetime);
    PointEntry& entry = pointEntries_[pointNo];
    const bool combined = entry.listed && entry.statusMode != StatusMode::None;
    const Expiry expires = combined ? Sooner(entry.statusExpires, own) : own;
    if (!Admit(done, Part::Status, pointNo, expires)) {
        lock.unlock();
        return Tell({{std::move(done), false}});
    }
    ListPoint(pointNo);
    entry.statusExpires = expires;
    entry.statusMode = mode;
    entry.setMask.Set(mask, mode == StatusMode::Set);
    entry.clearMask.Set(mask, mode == StatusMode::Clear);
}

void PendingCommands::PostAcknowledgement(int eventNo, int userNo, int cookie, Done done, Lifetime lifetime) {
    std::unique_lock lock{mutex_};
    const Expiry expires = ExpiryFromNow(lifetime);
    if (!Admit(done, Part::Acknowledgement, eventNo, expires)) {
        lock.unlock();
        return Tell({{std::move(done), false}});
    }
    EventEntry& entry = eventEntries_[eventNo];
    if (!entry.listed) pendingEvents_.push_back(eventNo);
    entry = {.listed = true,
             .eventId = tables_.events[eventNo].eventId,
             .cookie = cookie,
             .userNo = userNo,
             .expires = expires};
}

// Under the lock. False once closed, when `done` is left to be told.
bool PendingCommands::Admit(Done& done, Part part, int number, Expiry expires) {
    if (closed_) return false;
    if (done) waiters_.push_back({.part = part, .number = number, .expires = expires, .done = std::move(done)});
    return true;
}

// Of a command, in the current turn. One posted after the turn read its clock arrived later than the turn, and is not
// late for it.
bool PendingCommands::Late(Expiry expires) const {
    return static_cast<std::int32_t>(turnTick_ - expires) > 0;
}

PendingCommands::PointEntry& PendingCommands::ListPoint(int pointNo) {
    PointEntry& entry = pointEntries_[pointNo];
    if (!entry.listed) pendingPoints_.push_back(pointNo);
    entry.listed = true;
    entry.pointId = tables_.points[pointNo].pointId;
    return entry;
}

void PendingCommands::Execute(std::uint32_t now) {
    ClearPassingBits();

    std::unique_lock lock{mutex_};
    LogPrintf(kLogTrace, "%d commands are ready to execute\n", pendingPoints_.size() + pendingEvents_.size());
    turnTick_ = now;

    // What this turn has put into the tables. A later command replaces or joins an earlier one, and the senders of
    // both hear how the entry they share ended: a value that came too late, or an impulse into one that runs, leaves
    // the earlier sender's command not carried out either.
    std::vector<std::pair<Part, int>> applied;
    int late = 0;
    for (const int pointNo : pendingPoints_) late += ExecuteForPoint(pointNo, pointEntries_[pointNo], applied);
    std::erase_if(pendingPoints_, [this](int pointNo) { return !pointEntries_[pointNo].listed; });
    if (pendingPoints_.empty() && !tables_.pointRuntime.empty()) {
        tables_.pointRuntime.front().status.Clear(kSystemPointImpulse);
    }

    for (const int eventNo : pendingEvents_) {
        const EventEntry entry = std::exchange(eventEntries_[eventNo], {});
        if (Late(entry.expires)) {
            ++late;
        } else if (Acknowledge(eventNo, entry)) {
            applied.emplace_back(Part::Acknowledgement, eventNo);
        }
    }
    pendingEvents_.clear();

    // Every command that was waiting has had its turn now; one that came too late for it was not carried out.
    std::ranges::sort(applied);
    const Answers answers = TakeWaiters([&](const Waiter& waiter) -> std::optional<bool> {
        return !Late(waiter.expires) && std::ranges::binary_search(applied, std::pair{waiter.part, waiter.number});
    });
    turnsBegun_ = true;
    lock.unlock();
    if (late > 0) {
        LogPrintf(kLogError,
                  "%d commands are not carried out, they waited for their turn longer than %d ms or past their "
                  "sender's deadline\n",
                  late, kDirectLifetimeMs);
    }
    Tell(answers);
}

// WRITE lasts for one cycle, and calibration until it times out.
void PendingCommands::ClearPassingBits() {
    PointStatusWord passing = PointStatus::Write;
    passing.Set(PointStatus::Calibration, CalibrationTimedOut());
    for (std::size_t pointNo = 1; pointNo < tables_.pointRuntime.size(); ++pointNo) {
        // Storing an unchanged word could undo what a task that runs beside the cycle has just written.
        PointStatusWord& status = tables_.pointRuntime[pointNo].status;
        if (status.HasAny(passing)) status.Clear(passing);
    }
}

bool PendingCommands::CalibrationTimedOut() {
    if (!calibrationStart_ || std::cmp_less(TicksBetween(*calibrationStart_, turnTick_), times_.calibrateReset)) {
        return false;
    }
    LogPrintf(kLogRuntime, "Reset points calibration mode by timeout %d ms\n", times_.calibrateReset);
    calibrationStart_.reset();
    return true;
}

// Returns how many of the point's commands were given up as late. An impulse that has begun runs on.
int PendingCommands::ExecuteForPoint(int pointNo, PointEntry& entry, std::vector<std::pair<Part, int>>& applied) {
    int late = 0;
    const bool newValue = entry.valueMode == ValueMode::Level ||
                          (entry.valueMode == ValueMode::Impulse && entry.impulse == Impulse::Idle);
    if (newValue && Late(entry.valueExpires)) {
        ++late;
        entry.valueMode = entry.impulse == Impulse::Idle ? ValueMode::None : ValueMode::Impulse;
    }
    if (entry.statusMode != StatusMode::None && Late(entry.statusExpires)) {
        ++late;
        entry.statusMode = StatusMode::None;
    }
    if (entry.valueMode == ValueMode::Level) {
        SetLevel(pointNo, entry);
        applied.emplace_back(Part::Value, pointNo);
    } else if (entry.valueMode == ValueMode::Impulse && entry.impulse == Impulse::Idle) {
        entry.impulse = StartImpulse(pointNo, entry);
        applied.emplace_back(Part::Value, pointNo);
    } else if (entry.valueMode == ValueMode::Impulse) {
        entry.impulse = AdvanceImpulse(pointNo, entry);
    }
    if (entry.statusMode != StatusMode::None) {
        ChangeStatus(pointNo, entry);
        applied.emplace_back(Part::Status, pointNo);
    }

    entry.statusMode = StatusMode::None;
    entry.setMask = entry.clearMask = {};
    if (entry.impulse == Impulse::Idle) entry = {};
    return late;
}

void PendingCommands::SetLevel(int pointNo, PointEntry& entry) {
    if (entry.impulse != Impulse::Idle) LogPrintf(kLogDebug, "IMPULSE: state ABORT, point %d\n", pointNo);
    entry.impulse = Impulse::Idle;
    PointRuntime& point = tables_.pointRuntime[pointNo];
    point.value = entry.value;
    point.status.Clear(kImpulseRunning);
    LogPrintf(kLogDebug, "Executing SET VALUE command, point %d, new value %g, type LEVEL\n", pointNo, entry.value);
}

PendingCommands::Impulse PendingCommands::StartImpulse(int pointNo, PointEntry& entry) {
    PointRuntime& point = tables_.pointRuntime[pointNo];
    tables_.pointRuntime.front().status.Set(kSystemPointImpulse);
    point.status.Set(kImpulseRunning);
    point.value = entry.value;
    entry.impulseStart = turnTick_;
    LogPrintf(kLogDebug, "Executing SET VALUE command, point %d, new value %g, type IMPULSE\n", pointNo, entry.value);
    LogPrintf(kLogDebug, "IMPULSE: state START, point %d, new value %g, time %d ms\n", pointNo, entry.value,
              times_.impulseTime);
    return Impulse::ValueApplied;
}

PendingCommands::Impulse PendingCommands::AdvanceImpulse(int pointNo, const PointEntry& entry) {
    const bool holdsValue = entry.impulse == Impulse::ValueApplied;
    const std::int64_t due = std::int64_t{times_.impulseTime} + (holdsValue ? 0 : times_.impulseReset);
    if (TicksBetween(entry.impulseStart, turnTick_) < due) return entry.impulse;

    const double startValue = tables_.points[pointNo].startValue;
    PointRuntime& point = tables_.pointRuntime[pointNo];
    point.value = startValue;
    if (holdsValue) {
        LogPrintf(kLogDebug, "IMPULSE: state RESET, point %d, new value %g, time %d ms\n", pointNo, startValue,
                  times_.impulseReset);
        return Impulse::StartValueApplied;
    }
    point.status.Clear(kImpulseRunning);
    LogPrintf(kLogDebug, "IMPULSE: state END, point %d, new value %g\n", pointNo, startValue);
    return Impulse::Idle;
}

void PendingCommands::ChangeStatus(int pointNo, const PointEntry& entry) {
    PointRuntime& point = tables_.pointRuntime[pointNo];
    const PointStatusWord raised = entry.setMask.Without(point.status);
    point.status = point.status.Without(entry.clearMask) | entry.setMask;
    LogPrintf(kLogDebug, "Executing SET STATUS command, point %d, set 0x%08X, clr 0x%08X, new status 0x%08X\n", pointNo,
              entry.setMask.Bits(), entry.clearMask.Bits(), point.status.Bits());

    if (raised.Has(PointStatus::Calibration)) calibrationStart_ = turnTick_;
    if (raised.Has(PointStatus::Simulated)) point.status.Clear(kInputFaults);
    ShmUpdateStatFalse(tables_.points[pointNo], point);
}

bool PendingCommands::Acknowledge(int eventNo, const EventEntry& entry) {
    EventRuntime& event = tables_.eventRuntime[eventNo];
    if (entry.cookie != event.ackCookie) {
        LogPrintf(kLogWarning,
                  "DIRECT: control command ACK EVENT, event %d, cookie %d: Ignored, acknowledgement of old event\n",
                  eventNo, entry.cookie);
        return false;
    }
    event.ackUserNo = entry.userNo;
    event.state.Set(EventState::Acknowledged);
    LogPrintf(kLogDebug, "Executing ACK EVENT command, event %d, cookie %d\n", eventNo, entry.cookie);
    return true;
}

// A point's command that has yet to be carried out, beside an impulse that runs.
bool PendingCommands::Waits(const PointEntry& entry) {
    return entry.statusMode != StatusMode::None || entry.valueMode == ValueMode::Level ||
           (entry.impulse == Impulse::Idle && entry.valueMode != ValueMode::None);
}

int PendingCommands::DropStale() {
    std::unique_lock lock{mutex_};
    int dropped = 0;
    for (const int pointNo : pendingPoints_) {
        const PointRecord& point = tables_.points[pointNo];
        if (point.pointNo != 0 && point.pointId == pointEntries_[pointNo].pointId) continue;
        dropped += Waits(pointEntries_[pointNo]) ? 1 : 0;
        pointEntries_[pointNo] = {};
        tables_.pointRuntime[pointNo].status.Clear(kImpulseRunning);
    }
    for (const int eventNo : pendingEvents_) {
        const EventRecord& event = tables_.events[eventNo];
        if (event.eventNo != 0 && event.eventId == eventEntries_[eventNo].eventId) continue;
        ++dropped;
        eventEntries_[eventNo] = {};
    }
    std::erase_if(pendingPoints_, [this](int pointNo) { return !pointEntries_[pointNo].listed; });
    std::erase_if(pendingEvents_, [this](int eventNo) { return !eventEntries_[eventNo].listed; });

    const Answers answers = TakeWaiters([this](const Waiter& waiter) -> std::optional<bool> {
        const bool listed = waiter.part == Part::Acknowledgement ? eventEntries_[waiter.number].listed
                                                                 : pointEntries_[waiter.number].listed;
        if (listed) return std::nullopt;
        return false;
    });
    lock.unlock();
    Tell(answers);
    return dropped;
}

int PendingCommands::Withdraw() {
    std::unique_lock lock{mutex_};
    int given = static_cast<int>(pendingEvents_.size());
    for (const int pointNo : pendingPoints_) {
        PointEntry& entry = pointEntries_[pointNo];
        given += Waits(entry) ? 1 : 0;
        if (entry.impulse == Impulse::Idle) {
            entry = {};
            continue;
        }
        entry.valueMode = ValueMode::Impulse;  // not a level that came meanwhile
        entry.statusMode = StatusMode::None;
        entry.setMask = entry.clearMask = {};
    }
    std::erase_if(pendingPoints_, [this](int pointNo) { return !pointEntries_[pointNo].listed; });
    for (const int eventNo : pendingEvents_) eventEntries_[eventNo] = {};
    pendingEvents_.clear();

    const Answers answers = TakeWaiters([](const Waiter&) -> std::optional<bool> { return false; });
    lock.unlock();
    Tell(answers);
    return given;
}

int PendingCommands::Close() {
    {
        const std::scoped_lock lock{mutex_};
        closed_ = true;
    }
    return Withdraw();
}

// Under the lock: the waiters that `answer` has an answer for leave the list.
PendingCommands::Answers PendingCommands::TakeWaiters(const std::function<std::optional<bool>(const Waiter&)>& answer) {
    Answers answers;
    std::erase_if(waiters_, [&](Waiter& waiter) {
        const std::optional<bool> carriedOut = answer(waiter);
        if (!carriedOut) return false;
        answers.emplace_back(std::move(waiter.done), *carriedOut);
        return true;
    });
    return answers;
}

void PendingCommands::Tell(const Answers& answers) {
    for (const auto& [done, carriedOut] : answers) {
        if (done) done(carriedOut);
    }
}

void PendingCommands::Dump() const {
    const std::scoped_lock lock{mutex_};
    LogPrintf(kLogRuntime, "Commands: queued %d\n", pendingPoints_.size());
    LogPrintf(kLogRuntime, "  Options: ImpulseTime=%d, ImpulseReset=%d, CalibrateReset=%d\n", times_.impulseTime,
              times_.impulseReset, times_.calibrateReset);
    for (const int pointNo : pendingPoints_) {
        const PointEntry& entry = pointEntries_[pointNo];
        if (entry.valueMode != ValueMode::None) {
            LogPrintf(kLogRuntime, "  Point %d: SET VALUE, value %g, mode %s\n", pointNo, entry.value,
                      entry.valueMode == ValueMode::Impulse ? "IMPULSE" : "LEVEL");
        }
        if (entry.statusMode != StatusMode::None) {
            LogPrintf(kLogRuntime, "  Point %d: SET STATUS, set mask 0x%08X, clear mask 0x%08X, mode %s\n", pointNo,
                      entry.setMask.Bits(), entry.clearMask.Bits(),
                      entry.statusMode == StatusMode::Set ? "SET" : "CLEAR");
        }
    }
}

}  // namespace velmora
