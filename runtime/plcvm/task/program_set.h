// The work of the task plcvm: the node's programs in their order of execution, brought in line with the configuration
// and run once a work cycle. It owns the node's program diagnostic word. Used by the task's one thread, without locks.
#pragma once

#include <vector>

#include "runtime/plcvm/task/program.h"

namespace velmora {

class ProgramSet {
public:
    // The tables are those of the work segment, and `taskIndex` is the task's own record in them.
    // They and the operative database must outlive the set.
    ProgramSet(const TablePointers& tables, int taskIndex, DboperHandle* dboper);
    ~ProgramSet();
    ProgramSet(const ProgramSet&) = delete;
    ProgramSet& operator=(const ProgramSet&) = delete;

    // At the task's start. While the administrator is configuring, loading is left to the event that will follow.
    void Start();

    // On a configuration event.
    void Configure();

    // On a work event.
    void RunCycle();

private:
    bool AdministratorIsConfiguring() const;
    void TakeTimeZone() const;
    void ReloadPrograms();
    void UpdateDiagnostic() const;

    const TablePointers& tables_;
    int taskIndex_;
    DboperHandle* dboper_;
    std::vector<Program> programs_;
    bool loaded_ = false;
    int failedCount_ = 0;
    int commandLimit_ = kVmDefaultCommandLimit;
    unsigned cycleNo_ = 0;  // since the last reload
};

}  // namespace velmora
