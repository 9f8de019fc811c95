#include "runtime/plcvm/task/program_set.h"

#include <algorithm>

#include "runtime/core/log/log.h"
#include "runtime/core/system/processes.h"
#include "runtime/core/text/ini.h"
#include "runtime/plcvm/lib/functions/calendar.h"

namespace velmora {
namespace {

constexpr FlagSet<TableFlags> kRequiredTables = TableFlags::Points | TableFlags::Tasks | TableFlags::Programs;
constexpr FlagSet<ProgramDiagFlags> kOwnedDiagnostics{0x3FF};

}  // namespace

ProgramSet::ProgramSet(const TablePointers& tables, int taskIndex, DboperHandle* dboper)
    : tables_{tables}, taskIndex_{taskIndex}, dboper_{dboper} {}

ProgramSet::~ProgramSet() {
    tables_.diagnostic->programMask = {};
}

void ProgramSet::Start() {
    if (!AdministratorIsConfiguring()) Configure();
}

bool ProgramSet::AdministratorIsConfiguring() const {
    return tables_.taskRuntime.front().status == TaskStatus::Config;
}

void ProgramSet::Configure() {
    LogPrintf(kLogDebug, "Updating configuration, changed tables 0x%04X\n", tables_.header->lastApplyTables.Bits());
    TakeTimeZone();

    // The word of changed tables can be trusted only during the switch that it describes.
    const bool partial = loaded_ && AdministratorIsConfiguring();
    const FlagSet<TableFlags> changed = partial ? tables_.header->lastApplyTables : kRequiredTables;
    if (!changed.HasAny(kRequiredTables)) {
        LogPrintf(kLogRuntime, "Required tables 0x%04X was not changed, nothing to update\n", kRequiredTables.Bits());
        return;
    }
    loaded_ = true;

    if (changed.Has(TableFlags::Programs)) ReloadPrograms();
    if (changed.Has(TableFlags::Tasks)) {
        commandLimit_ = IniReadInteger(tables_.tasks[taskIndex_].options, {}, "CmdLimit", kVmDefaultCommandLimit);
    }
    // Stopped programs too: point numbers are reused, and such a program may be enabled later.
    for (Program& program : programs_) {
        if (changed.Has(TableFlags::Points)) program.UpdateLinks();
        program.SetCommandLimit(commandLimit_);
    }
    LogPrintf(kLogRuntime, "SHM update: programs %d, failed %d\n", std::ssize(programs_) - failedCount_, failedCount_);
}

void ProgramSet::TakeTimeZone() const {
    std::optional<TzRecord> zone = TzStrToTimeZone(tables_.header->timeZone.View());
    if (zone && TzValidateTimeZone(*zone) != kTzValid) zone.reset();
    TzSetTimeZone(zone);
    VmSetTimeZone(zone);
}

void ProgramSet::ReloadPrograms() {
    programs_.clear();
    failedCount_ = 0;
    for (int index = 1; index < std::ssize(tables_.programs); ++index) {
        if (tables_.programs[index].programNo == 0) continue;
        if (!programs_.emplace_back(tables_, index).Load(dboper_)) ++failedCount_;
    }
    std::ranges::stable_sort(programs_, {}, &Program::ExecIndex);
    cycleNo_ = 0;
}

void ProgramSet::RunCycle() {
    LogPrintf(kLogDebug, "Begin of the execution cycle %d\n", ++cycleNo_);
    const double start = SysStartTimer();
    std::int64_t commands = 0;
    for (Program& program : programs_) commands += program.Run(commandLimit_);
    LogPrintf(kLogDebug, "End of execution cycle %d: total commands %d, total time %0.3f ms\n", cycleNo_, commands,
              SysStopTimer(start));
    UpdateDiagnostic();
}

// The word is stored once, so that a viewer never sees it half built.
void ProgramSet::UpdateDiagnostic() const {
    LogPrint(kLogDebug, "Updating diagnostic\n");
    NodeDiagnostic& diagnostic = *tables_.diagnostic;
    FlagSet<ProgramDiagFlags> errors = diagnostic.programErrors.Without(kOwnedDiagnostics);
    for (const Program& program : programs_) errors.Set(program.Diagnose());
    diagnostic.programErrors = errors;
    diagnostic.programMask.Set(kOwnedDiagnostics);
}

}  // namespace velmora
