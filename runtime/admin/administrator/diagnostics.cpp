#include "runtime/admin/administrator/diagnostics.h"

#include "core/log/log.h"

namespace velmora {
namespace {

using enum RuntimeErrors;

// Cleared by every refresh: all groups of the word, with their spare bits.
constexpr FlagSet<RuntimeErrors> kRefreshedErrors{0x7F71FFFFU};

// Announced in the mask as being maintained.
constexpr FlagSet<RuntimeErrors> kMaintainedErrors = Slave | Config | Calibration | PointIo | PointInvalid | PointDiag |
                                                     PointConfig | TaskStop | TaskRestart | TaskDelay | CycleDelay |
                                                     Collision | Dboper | ProjectServer | ConfigLoad;

}  // namespace

void Diagnostics::ListPointsAndTasks() {
    tasks_ = CycleChain(work_);
    ioPoints_.clear();
    diagnosticPoints_.clear();
    for (int no = 1; no < std::ssize(work_.points); ++no) {
        const PointRecord& point = work_.points[no];
        if (point.pointNo == 0 || point.nodeNo != work_.header->nodeNo) continue;
        if (point.ioType == IoType::Input || point.ioType == IoType::Output) ioPoints_.push_back(no);
        if (point.ioType == IoType::Diagnostic) diagnosticPoints_.push_back(no);
    }
}

void Diagnostics::Refresh(FlagSet<RuntimeErrors> ownErrors) const {
    LogPrint(kLogDebug, "Updating diagnostic\n");
    FlagSet<RuntimeErrors> errors = ownErrors | CountPoints() | TaskErrors();
    if (!work_.pointRuntime.empty()) {
        const PointStatusWord node = work_.pointRuntime.front().status;
        errors.Set(Slave, !node.Has(kSystemPointMaster));
        errors.Set(Jump, node.Has(kSystemPointJump));
    }
    NodeDiagnostic& diagnostic = *work_.diagnostic;
    diagnostic.runtimeErrors = diagnostic.runtimeErrors.Without(kRefreshedErrors) | errors;
    diagnostic.runtimeMask.Set(kMaintainedErrors);
}

FlagSet<RuntimeErrors> Diagnostics::CountPoints() const {
    IoDiagnostic io{
        .flags = IoDiagFlags::IoValid | IoDiagFlags::DiagValid,
        .totalIo = static_cast<int>(ioPoints_.size()),
        .totalDiag = static_cast<int>(diagnosticPoints_.size()),
    };
    bool calibrating = false;
    for (const int no : ioPoints_) {
        const PointStatusWord status = work_.pointRuntime[no].status;
        io.disabledIo += status.Has(PointStatus::IoDisabled);
        io.configErrors += status.Has(PointStatus::ConfigError);
        io.ioErrors += status.Has(PointStatus::IoError);
        io.invalidErrors += status.Has(PointStatus::Invalid);
        calibrating |= status.Has(PointStatus::Calibration);
    }
    for (const int no : diagnosticPoints_) {
        const PointRuntime& point = work_.pointRuntime[no];
        io.configErrors += point.status.Has(PointStatus::ConfigError);
        io.diagErrors += point.value == 0 && !point.status.Has(PointStatus::Invalid);
    }

    FlagSet<RuntimeErrors> errors;
    errors.Set(Calibration, calibrating);
    errors.Set(PointIo, io.ioErrors != 0);
    errors.Set(PointInvalid, io.invalidErrors != 0);
    errors.Set(PointDiag, io.diagErrors != 0);
    errors.Set(PointConfig, io.configErrors != 0);
    errors.Set(PointOff, io.disabledIo != 0);
    errors.Set(Collision, work_.diagnostic->io.collisions != 0);
    work_.diagnostic->io = io;
    return errors;
}

FlagSet<RuntimeErrors> Diagnostics::TaskErrors() const {
    FlagSet<RuntimeErrors> errors;
    for (const ManagedTask& task : tasks_) {
        if (task.IsDownOrStopped()) {
            errors.Set(TaskStop);
        } else if (task.runtime.flags.Has(TaskFlags::Delay)) {
            errors.Set(TaskDelay);
        }
        if (task.runtime.runCount > 1) errors.Set(TaskRestart);
    }
    return errors;
}

}  // namespace velmora
