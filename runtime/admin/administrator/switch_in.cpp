#include "runtime/admin/administrator/switch_in.h"

#include <algorithm>

#include "core/shm/cycle_limits.h"
#include "core/system/processes.h"
#include "runtime/admin/administrator/tables/table_update.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

constexpr int kChecksPerCycle = 4;

bool SendCfg(const ManagedTask& task) {
    LogPrintf(kLogDebug, "Sending CFG event to task \"%s\" (ID %d)\n", task.Name(), task.Id());
    return task.Signal(TaskEvt::Cfg);
}

bool IsStillConfiguring(const ManagedTask& task) {
    if (!task.ProcessRuns()) {
        if (task.RaiseError()) {
            task.runtime.status = TaskStatus::Error;
            LogPrintf(kLogError, "Task \"%s\" (ID %d) is DOWN during the SHM update\n", task.Name(), task.Id());
        }
        return false;
    }
    if (!task.IsReadyInThisCycle()) {
        LogPrintf(kLogTrace, "Task \"%s\" (ID %d) is NOT READY, continue waiting\n", task.Name(), task.Id());
        return true;
    }
    LogPrintf(kLogTrace, "Task \"%s\" (ID %d) is READY, config time %.3f ms, lag %.3f ms\n", task.Name(), task.Id(),
              task.runtime.configTime, task.runtime.lagTime);
    return false;
}

}  // namespace

void SwitchIn::Start() {
    cycle_->configStamp = SysStartTimer();
    hint_.Apply([&] { cycle_->status = TaskStatus::Config; });
    LogPrintf(kLogRuntime, "SHM update started, changed tables 0x%04X\n", conf_.header->lastApplyTables.Bits());

    processes_.StopUnusedTasks(work_, conf_);
    UpdateWorkTables(work_, conf_, retention_);
    retention_.AdoptConfiguration();
    diagnostics_.ListPointsAndTasks();
    processes_.RestartSystemTasks();
    processes_.StartCycleTasks(work_);
    AnnounceToTasks();
    retention_.OpenMedium();

    CheckAgainSoon();
    cycle_.Send(TaskEvt::Status);  // for the first check, which no task may be left to cause
}

bool SwitchIn::CheckReady() {
    // A task that hangs in its CFG is left to the guard: the node would otherwise see no cycle again.
    const auto stillConfiguring = [&](const ManagedTask& task) {
        return !guard_.IsOut(task) && IsStillConfiguring(task) && !guard_.IsConfigHung(task, cycle_->configStamp);
    };
    if (std::ranges::any_of(CycleChain(work_), stillConfiguring)) {
        CheckAgainSoon();
        return false;
    }
    hint_.Disarm();
    cycle_->configTime = SysStopTimer(cycle_->configStamp);
    hint_.Apply([&] { cycle_->status = TaskStatus::Ready; });
    LogPrintf(kLogRuntime, "SHM update is complete in %.3f ms, all tasks are READY\n", cycle_->configTime);
    guard_.Configure();
    return true;
}

// The switch-in takes a cycle number of its own, which tells the READY that answers CFG from an earlier one.
void SwitchIn::AnnounceToTasks() const {
    LogPrint(kLogRuntime, "Waiting until tasks READY\n");
    cycle_->statusCycle = work_.header->cycleNo = NextCycleNo(work_.header->cycleNo);
    for (const ManagedTask& task : CycleChain(work_)) {
        if (SendCfg(task)) continue;
        LogFailure(kLogWarning, "Unable to send CFG event to task \"%s\" (ID %d). Error code %d. %s\n", task.Name(),
                   task.Id());
    }
    for (const ManagedTask& task : SystemTasks(*work_.root)) SendCfg(task);
}

// A task that dies reports nothing, so the check cannot wait for reports alone.
void SwitchIn::CheckAgainSoon() {
    hint_.Arm(work_.header->cycleSize / kChecksPerCycle);
}

}  // namespace velmora
