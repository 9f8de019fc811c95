#include "runtime/admin/administrator/own_record.h"

#include "core/install/task_kinds.h"
#include "platform/os/stop_signals.h"
#include "runtime/admin/administrator/settings.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {

bool OwnRecord::Register(std::span<TaskRecord> records, TaskTable table, std::uint32_t acceptedEvents) {
    LogPrintf(kLogDebug, "Registering %s thread\n", name_);
    if (ShmRegisterTask(table, 0, acceptedEvents, event_) < 0) {
        return LogFailure(kLogFatal, "Unable to register %s task. Error code %d. %s.\n", name_);
    }
    table_ = table;
    descriptor_ = IpcEventDescriptor(event_);
    records.front().taskId = kTaskKindAdministrator;
    records.front().taskName = kAdministratorName;
    table.front().logLevel = LogGetLevel();
    ShmSetTaskStatus(table, 0, TaskStatus::Ready);
    return true;
}

void OwnRecord::Unregister() {
    if (!IsRegistered()) return;
    LogPrintf(kLogDebug, "Unregistering %s thread\n", name_);
    ShmUnregisterTask(table_, 0);
    *this = OwnRecord{name_};
}

bool OwnRecord::Receive(TaskEvt event, std::string_view tracedAs) const {
    const int count = ShmRecvTaskSignal(table_, 0, event);
    if (count > 0 && !tracedAs.empty()) LogPrintf(kLogTrace, "%s: Recv %s event %d times\n", name_, tracedAs, count);
    return count > 0;
}

void OwnRecord::ReceiveLogLevel(const OwnRecord& other) const {
    if (!Receive(TaskEvt::LogSet)) return;
    const int level = table_.front().logLevel;
    LogSetLevel(level);
    LogPrintf(level, "Log level changed to %d\n", level);
    if (other.IsRegistered()) other->logLevel = level;
}

StopRequest::StopRequest(const OwnRecord& main) : main_{main}, signalFd_{WatchStopSignals()} {}

bool StopRequest::Check() {
    if (!seen_ && (main_.Receive(TaskEvt::Stop, "STOP") || StopRequested())) {
        seen_ = true;
        LogPrint(kLogRuntime, "Terminating by STOP event\n");
    }
    return seen_;
}

}  // namespace velmora
