// The event loop of a task, and what it does for each event.
#include <algorithm>

#include "core/errors/errors.h"
#include "core/time/time_zone.h"
#include "platform/os/stop_signals.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {
namespace {

// After so long without a task event the task looks whether its administrator still runs.
constexpr std::chrono::milliseconds kSilenceLimit{500};

struct UserEvent {
    TaskEvt event;
    std::string_view name;
};

// USR2 first: the archive is to have current values before a long history.
constexpr UserEvent kUserEvents[] = {{TaskEvt::Usr2, "USR2"}, {TaskEvt::Usr1, "USR1"}, {TaskEvt::Usr3, "USR3"}};

// False when the pass failed, and was journalled, in the task.
template <class Pass>
bool Completes(Pass pass) {
    try {
        pass();
        return true;
    } catch (const EPassFailed&) {
        return false;
    }
}

}  // namespace

void TaskFrame::Loop() {
    std::vector<WaitItem> items{WatchStopSignals()};
    for (const Registration& registration : registrations_) items.emplace_back(IpcEventDescriptor(registration.event));
    for (const Watched& watched : watched_) items.emplace_back(watched.fd);

    Deadline nextAdministratorCheck{kSilenceLimit};
    while (WaitAny(items, std::min(nextAdministratorCheck, task_->WakeTime())) != kWaitFailed) {
        task_->Woken();
        if (ServeEntries(nextAdministratorCheck) == Next::Stop) return;
        ServeWatched();
        WatchCycle();

        if (!nextAdministratorCheck.Passed()) continue;
        if (!ShmIsAdmExists(AdmId())) {
            Messages().administratorGone.Print();
            return;
        }
        nextAdministratorCheck = kSilenceLimit;
    }
    SetErrorFromErrno();
    Messages().loopError.Print(_wingeterrno(), LastErrorText());
}

TaskFrame::Next TaskFrame::ServeEntries(Deadline& nextAdministratorCheck) {
    for (int entry = 0; entry < EntryCount(); ++entry) {
        const bool signalled = IpcWaitEvent(registrations_[entry].event, 0) > 0;
        if (StopRequested() || (signalled && HandleEvents(entry) == Next::Stop)) {
            Messages().stopEvent.Print(profile_.entries[entry].stopSuffix);
            return Next::Stop;
        }
        if (signalled) nextAdministratorCheck = kSilenceLimit;
    }
    return Next::Continue;
}

void TaskFrame::ServeWatched() {
    for (const Watched& watched : watched_) {
        if (WaitAny({watched.fd}, kNoWait) >= 0) watched.serve();
    }
}

TaskFrame::Next TaskFrame::HandleEvents(int entry) {
    if (ShmRecvTaskSignal(Runtimes(), registrations_[entry].index, TaskEvt::LogSet) > 0) AdoptLogLevel(entry);
    if (Receive(entry, TaskEvt::LogCfg, "LOG_CFG") > 0 && entry == kInputEntry) Dump();
    const bool stop = Receive(entry, TaskEvt::Stop, "STOP") > 0;
    if (stop && !profile_.stopsLast) return Next::Stop;

    if (Receive(entry, TaskEvt::Work, "WORK") > 0) {
        SetStatus(entry, TaskStatus::Work);
        if (Completes([&] { task_->Work(entry); })) SetStatus(entry, TaskStatus::Ready);
    }
    if (const int switchIns = Receive(entry, TaskEvt::Cfg, "CFG"); switchIns > 0) {
        // The header holds the word of the last switch-in only: what an earlier one changed is not known here.
        if (switchIns > 1 && entry == kInputEntry) configured_ = false;
        SetStatus(entry, TaskStatus::Config);
        if (entry != kInputEntry || Completes([&] { Configure(); })) SetStatus(entry, TaskStatus::Ready);
    }
    for (const auto& [event, name] : kUserEvents) {
        if (Receive(entry, event, name) > 0) task_->OnUserEvent(event);
    }
    return stop ? Next::Stop : Next::Continue;
}

// How many times the event came since it was last taken; 0 when it did not.
int TaskFrame::Receive(int entry, TaskEvt event, std::string_view name) {
    const int index = registrations_[entry].index;
    const int count = ShmRecvTaskSignal(Runtimes(), index, event);
    if (count <= 0) return 0;
    if (profile_.wording.indexedTraces & TaskEvtMask(event)) {
        Messages().indexedTrace.Print(name, count, index);
    } else {
        LogPrintf(kLogTrace, "Recv %s event %d times\n", name, count);
    }
    return count;
}

void TaskFrame::AdoptLogLevel(int entry) {
    const int level = Runtimes()[registrations_[entry].index].logLevel;
    LogSetLevel(level);
    LogPrintf(level, RuntimeFormat{Messages().levelChanged}, profile_.wording.logLevel, level);

    // Not the entry's own field, where the next level may already be waiting.
    for (int other = 0; other < EntryCount(); ++other) {
        if (other != entry) Runtimes()[registrations_[other].index].logLevel = level;
    }
}

void TaskFrame::PublishLogLevel() {
    for (const Registration& registration : registrations_) Runtimes()[registration.index].logLevel = LogGetLevel();
}

void TaskFrame::Dump() {
    const std::string_view name = profile_.wording.dumpName.empty() ? profile_.name : profile_.wording.dumpName;
    Messages().dumpBegin.Print(name);
    task_->Dump();
    Messages().dumpEnd.Print(name);
}

void TaskFrame::Configure() {
    if (profile_.systemTask) return;
    SetStandstillLimit();
    const Reload reload{.full = !configured_ || !AdministratorConfigures(), .changed = shm_.header->lastApplyTables};
    Messages().updating.Print(reload.changed.Bits());
    TzSetTimeZone(TzStrToTimeZone(shm_.header->timeZone));
    task_->BeforeConfigure();

    const FlagSet<TableFlags> required = profile_.requiredTables;
    if (!required.Empty() && !reload.Touches(required)) {
        Messages().nothingToUpdate.Print(required.Bits());
        return;
    }
    // A pass that failed may have taken part of the tables, and the next one loads them all again.
    configured_ = false;
    task_->Configure(reload);
    configured_ = true;
}

}  // namespace velmora
