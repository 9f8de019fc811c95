#include "runtime/plcvm/task/program_set.h"

#include <algorithm>

#include "core/log/log.h"
#include "core/points/point_io.h"
#include "core/system/processes.h"
#include "core/text/ini.h"

namespace velmora {
namespace {

constexpr FlagSet<ProgramDiagFlags> kOwnedDiagnostics{0x3FF};

}  // namespace

void ProgramSet::Configure(const Reload& reload, std::string_view taskOptions) {
    // A task that was held up sees two switches as one, and is told only what the second changed.
    const bool missedSwitch = std::ranges::any_of(programs_, &ProgramSlot::ImageWasReplaced);
    if (reload.Touches(TableFlags::Programs) || missedSwitch) ReloadPrograms();
    commandLimit_ = IniReadInteger(taskOptions, {}, "CmdLimit", kVmDefaultCommandLimit);
    // Stopped programs too: point numbers are reused, and such a program may be enabled later.
    std::vector<bool> computed(tables_.points.size());
    for (ProgramSlot& program : programs_) {
        program.UpdateLinks();
        program.SetCommandLimit(commandLimit_);
        program.NoteComputedPoints(computed);
    }
    ForgoUncomputedPoints(computed);
    LogPrintf(kLogRuntime, "SHM update: programs %d, failed %d\n", std::ssize(programs_) - failedCount_, failedCount_);
}

// The administrator marks as awaited every virtual point of the node that has never had a value, since a program may
// compute it; one that none does awaits nothing from this task.
void ProgramSet::ForgoUncomputedPoints(const std::vector<bool>& computed) const {
    for (std::size_t no = 1; no < computed.size(); ++no) {
        if (!computed[no] && tables_.points[no].ioType == IoType::Virtual)
            ShmForgoComputedPoint(tables_.pointRuntime[no]);
    }
}

void ProgramSet::ReloadPrograms() {
    programs_.clear();
    failedCount_ = 0;
    for (int index = 1; index < std::ssize(tables_.programs); ++index) {
        if (tables_.programs[index].programNo == 0) continue;
        if (!programs_.emplace_back(tables_, index).Load(dboper_)) ++failedCount_;
    }
    std::ranges::stable_sort(programs_, {}, &ProgramSlot::ExecIndex);
    cycleNo_ = 0;
}

void ProgramSet::RunCycle() {
    LogPrintf(kLogDebug, "Begin of the execution cycle %d\n", ++cycleNo_);
    const double start = SysStartTimer();
    std::int64_t commands = 0;
    for (ProgramSlot& program : programs_) commands += program.Run(commandLimit_);
    LogPrintf(kLogDebug, "End of execution cycle %d: total commands %d, total time %0.3f ms\n", cycleNo_, commands,
              SysStopTimer(start));
    UpdateDiagnostic();
}

// The word is stored once, so that a viewer never sees it half built.
void ProgramSet::UpdateDiagnostic() const {
    LogPrint(kLogDebug, "Updating diagnostic\n");
    NodeDiagnostic& diagnostic = *tables_.diagnostic;
    FlagSet<ProgramDiagFlags> errors = diagnostic.programErrors.Without(kOwnedDiagnostics);
    for (const ProgramSlot& program : programs_) errors.Set(program.Diagnose());
    diagnostic.programErrors = errors;
    diagnostic.programMask.Set(kOwnedDiagnostics);
}

}  // namespace velmora
