// The work of the task plcvm: the node's programs in their order of execution, brought in line with the configuration
// and run once a work cycle. It owns the node's program diagnostic word. Used by the task's one thread, without locks.
#pragma once

#include <vector>

#include "runtime/plcvm/task/program_slot.h"
#include "runtime/tasks/frame/task.h"

namespace velmora {

class ProgramSet {
public:
    // The tables of the work segment and the operative database must outlive the set.
    ProgramSet(const TablePointers& tables, DboperHandle* dboper) : tables_{tables}, dboper_{dboper} {}

    void Reserve() { programs_.reserve(tables_.programs.size()); }
    void Configure(const Reload& reload, std::string_view taskOptions);
    void RunCycle();

private:
    void ReloadPrograms();
    void ForgoUncomputedPoints(const std::vector<bool>& computed) const;
    void UpdateDiagnostic() const;

    const TablePointers& tables_;
    DboperHandle* dboper_;
    std::vector<ProgramSlot> programs_;
    int failedCount_ = 0;
    int commandLimit_ = kVmDefaultCommandLimit;
    unsigned cycleNo_ = 0;  // since the last reload
};

}  // namespace velmora
