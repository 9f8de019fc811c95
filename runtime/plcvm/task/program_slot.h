// One control program of the node: its records in the work segment, and the machine bound to its image there.
// It keeps the program's state word and statistics. The tables must outlive it.
#pragma once

#include <optional>
#include <span>

#include "core/shm/segment.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora {

class ProgramSlot {
public:
    ProgramSlot(const TablePointers& tables, int index) : tables_{&tables}, index_{index} {}

    // Checks, binds and verifies the stored image; false if it is refused. One that only fails verification loads,
    // and is stopped at its first turn.
    bool Load(DboperHandle* dboper);

    // The administrator has moved or changed the image since Load, so the machine points at somebody else's memory.
    bool ImageWasReplaced() const;

    // Also marks what the program's links are to compute and it has not computed yet as awaited.
    void UpdateLinks();
    void NoteComputedPoints(std::vector<bool>& computed) const;

    // Runs the program once unless it is stopped, and gives the commands of a completed run, else 0.
    int Run(int commandLimit);

    void SetCommandLimit(int commandLimit);
    FlagSet<ProgramDiagFlags> Diagnose() const;
    int ExecIndex() const { return Record().execIndex; }

private:
    const ProgramRecord& Record() const { return tables_->programs[index_]; }
    ProgramRuntime& Runtime() const { return tables_->programRuntime[index_]; }
    std::string_view Name() const { return Record().programName.View(); }
    bool IsStopped() const;
    std::span<std::byte> StoredImage() const;

    // Each gives the reason for a refusal, or nothing.
    std::optional<ProgramStateFlags> CheckStoredImage() const;
    std::optional<ProgramStateFlags> Bind(DboperHandle* dboper);

    void Initialise();
    void Verify();
    bool StopOnCriticalError();

    const TablePointers* tables_;
    int index_;
    std::span<std::byte> image_;
    std::uint32_t imageCrc32_ = 0;
    BoundMachinePtr machine_;
};

}  // namespace velmora
