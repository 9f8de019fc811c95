#include "runtime/plcvm/task/program_slot.h"

#include "core/log/log.h"
#include "core/shm/blob_area.h"
#include "core/system/processes.h"

namespace velmora {
namespace {

using State = ProgramStateFlags;
using Diag = ProgramDiagFlags;

struct StopCause {
    FlagSet<State> states;
    Diag diagnosis;
};

constexpr StopCause kStopCauses[] = {
    {State::Stop, Diag::Stop},
    {State::SicVersion, Diag::SicVersion},
    {State::Hung, Diag::Hung},
    {State::Error, Diag::Error},
    {State::NoSic | State::SicDamaged, Diag::SicDamaged},
    {State::SicError, Diag::SicError},
};

FlagSet<Diag> DiagnoseStopped(FlagSet<State> state) {
    FlagSet<Diag> diagnosis;
    for (const StopCause& cause : kStopCauses) diagnosis.Set(cause.diagnosis, state.HasAny(cause.states));
    return diagnosis;
}

FlagSet<Diag> DiagnoseRunning(const VmStateBlock& state) {
    FlagSet<Diag> diagnosis;
    if (state.flags.Has(VmStateFlags::Error)) {
        const VmErrorCode error = state.lastError;
        const bool math =
            error == VmErrorCode::Math || error == VmErrorCode::DivisionByZero || error == VmErrorCode::OutOfRange;
        diagnosis.Set(math ? Diag::Math : Diag::Other);
    }
    if (state.flags.Has(VmStateFlags::LinkDropped)) diagnosis.Set(Diag::Other);
    return diagnosis;
}

State StateAfter(VmErrorCode criticalError) {
    switch (criticalError) {
        case VmErrorCode::CommandLimit: return State::Hung;
        case VmErrorCode::UnknownCommand: return State::SicVersion;
        default: return State::Error;
    }
}

}  // namespace

bool ProgramSlot::Load(DboperHandle* dboper) {
    image_ = StoredImage();
    imageCrc32_ = Runtime().imageCrc32;
    std::optional<State> refusal = CheckStoredImage();
    if (!refusal) refusal = Bind(dboper);
    if (refusal) {
        Runtime().state = State::Stop | *refusal;
        return false;
    }

    if (!VmGetState(*machine_).flags.HasAny(kVmInitFlags)) Initialise();
    Verify();
    if (Record().flags.Has(ProgramFlags::Disabled)) {
        Runtime().state.Set(State::Stop);
        LogPrintf(kLogWarning, "Warning: Program \"%s\" (%d) is disabled", Name(), index_);
    } else {
        Runtime().state = {};
    }
    return true;
}

std::span<std::byte> ProgramSlot::StoredImage() const {
    return BmGetData(tables_->programBlobs, index_);
}

std::optional<State> ProgramSlot::CheckStoredImage() const {
    const int requiredSize = Record().sicSize;
    if (image_.empty()) {
        LogPrintf(kLogError, "Program \"%s\" (%d) fatal error: SIC not found\n", Name(), index_);
        return State::NoSic;
    }
    if (image_.size() < kSicMinSize) {
        LogPrintf(kLogError, "Program \"%s\" (%d) fatal error: SIC is too small (%d bytes)\n", Name(), index_,
                  image_.size());
        return State::SicDamaged;
    }
    if (std::ssize(image_) != requiredSize) {
        LogPrintf(kLogError, "Program \"%s\" (%d) fatal error: SIC size mismatch (found %d, required %d)\n", Name(),
                  index_, image_.size(), requiredSize);
        return State::SicDamaged;
    }
    // An image changes as it runs, so only the CRC taken when it was stored can be compared.
    if (imageCrc32_ != Record().sicCrc32) {
        LogPrintf(kLogError, "Program \"%s\" (%d) fatal error: SIC corrupt (bad CRC)\n", Name(), index_);
        return State::SicDamaged;
    }
    return std::nullopt;
}

std::optional<State> ProgramSlot::Bind(DboperHandle* dboper) {
    auto& header = *reinterpret_cast<SicHeader*>(image_.data());
    header.programNo = index_;
    header.programId = Record().programId;
    header.name = Name();
    if (VmInitHeader(image_) == -1) return State::SicVersion;
    if (VmInitMachine(image_, machine_) == -1) return State::SicError;

    VmSetPointTables(*machine_, tables_->points, tables_->pointRuntime);
    VmSetDboper(*machine_, dboper);
    VmSetSegmentHeader(*machine_, tables_->header);
    return std::nullopt;
}

void ProgramSlot::Initialise() {
    VmInitHostTypes(*machine_);
    VmInitVarLinks(*machine_);
    VmInitTimers(*machine_);
    LogPrintf(kLogDebug, "Program \"%s\" (%d) SIC init successfull", Name(), index_);
}

// Needed at every load, since loading clears the critical error by which a failed verification stops the program.
void ProgramSlot::Verify() {
    if (VmVerifyCode(*machine_) == -1 || VmVerifyVars(*machine_) == -1 || VmVerifyArrays(*machine_) == -1) return;
    LogPrintf(kLogDebug, "Program \"%s\" (%d) verification successfull\n", Name(), index_);
}

void ProgramSlot::UpdateLinks() {
    if (!machine_) return;
    VmUpdateVarLinks(*machine_);
    VmAwaitLinkedOutputs(*machine_);
}

void ProgramSlot::NoteComputedPoints(std::vector<bool>& computed) const {
    if (machine_) VmNoteComputedPoints(*machine_, computed);
}

void ProgramSlot::SetCommandLimit(int commandLimit) {
    if (machine_) VmSetCommandLimit(*machine_, commandLimit);
}

bool ProgramSlot::ImageWasReplaced() const {
    const std::span<std::byte> stored = StoredImage();
    return stored.data() != image_.data() || stored.size() != image_.size() || Runtime().imageCrc32 != imageCrc32_;
}

// A work event can be handled just before the configuration event that tells of a switch.
bool ProgramSlot::IsStopped() const {
    return !machine_ || Runtime().state.Has(State::Stop) || ImageWasReplaced();
}

int ProgramSlot::Run(int commandLimit) {
    if (IsStopped()) {
        LogPrintf(kLogDebug, "Program \"%s\" (%d) skiped (stopped)\n", Name(), index_);
        return 0;
    }
    LogPrintf(kLogDebug, "Begin of the program \"%s\" (%d)\n", Name(), index_);
    ProgramRuntime& runtime = Runtime();
    runtime.runTime = 0;
    runtime.commandCount = 0;
    const double start = SysStartTimer();
    if (StopOnCriticalError()) return 0;

    VmResetMachine(*machine_);
    SetCommandLimit(commandLimit);  // every time, as a damaged program can overwrite it
    const int commands = VmRunProgram(*machine_);
    if (StopOnCriticalError()) return 0;

    const double duration = SysStopTimer(start);
    runtime.runCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(runtime.runCount) + 1);
    runtime.runTime = duration;
    runtime.commandCount = commands;
    LogPrintf(kLogDebug, "End of the program \"%s\" (%d): commands %d, time %.3f ms\n", Name(), index_, commands,
              duration);
    return commands;
}

bool ProgramSlot::StopOnCriticalError() {
    const VmErrorCode error = VmGetLastError(*machine_);
    if (!VmIsCritical(error)) return false;
    Runtime().state.Set(State::Stop | StateAfter(error));
    LogPrintf(kLogError, "Program \"%s\" (%d) is stoped due to a critical error\n", Name(), index_);
    return true;
}

FlagSet<ProgramDiagFlags> ProgramSlot::Diagnose() const {
    if (Record().flags.Has(ProgramFlags::Disabled)) return Diag::Off;
    return IsStopped() ? DiagnoseStopped(Runtime().state) : DiagnoseRunning(VmGetState(*machine_));
}

}  // namespace velmora
