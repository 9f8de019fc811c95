// The inside of a BoundMachine. Its spans and counts were checked at loading and are the only ones trusted: blocks
// may overlap, so a running program can overwrite the header, the descriptors and the registers in its image.
#pragma once

#include <vector>

#include "core/records/point.h"
#include "runtime/plcvm/lib/interpreter/instruction.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora {
namespace vm {

// Segments and arrays are a power of two in size, so that the interpreter finds one by its number with a shift.
struct alignas(64) Segment {
    std::span<VmVarDescriptor> vars;
    std::span<VmCell> cells;
    std::uint32_t cellsOffset = 0;  // in the image
    // The number of cells in the upper half and cellsOffset in the lower, as the interpreter compares what an
    // instruction needs of the local segment.
    std::uint64_t extent = 0;
};

inline constexpr Segment kNoSegment{};

struct alignas(32) Array {
    std::span<VmCell> cells;
    std::uint32_t elementCount = 0;  // at least 1, and no more than there are cells
};

// A variable, with its place for the log.
struct Variable {
    VmCell* cell;
    std::uint32_t segment;
    std::uint32_t index;
};

struct PointLink {
    Variable variable;
    std::int32_t point;
    TBasicType type;
    std::uint8_t field;
};

// The registers while a run is under way, with the stack pointers inside their stacks.
struct Registers {
    std::uint32_t cp = 0;
    std::uint32_t csp = 0;
    std::uint32_t psp = 0;
    std::uint32_t ds = 0;
    VmComparison fr = VmComparison::Greater;
    std::int64_t counter = 0;
    std::int64_t limit = 0;
    std::int64_t charged = 0;  // what bulk work counts against the limit beyond its commands
    std::int64_t budget = 0;   // the commands left to the interpreter, while a bulk command runs
    VmStopReason stopReason = VmStopReason::None;
};

}  // namespace vm

struct BoundMachine {
    std::byte* image = nullptr;
    SicHeader* header = nullptr;
    VmMachine* machineBlock = nullptr;
    VmStateBlock* state = nullptr;
    std::span<VmCallStackEntry> callStack;
    std::span<VmCell> paramStack;
    std::span<VmCommand> code;
    std::span<VmArrayDescriptor> arrayDescriptors;
    std::vector<vm::Segment> segments;
    std::vector<vm::Array> arrays;
    std::uint32_t segmentCount = 0;  // as in the vectors, for the interpreter to read at once
    std::uint32_t arrayCount = 0;

    std::span<const PointRecord> pointConfigs;  // as long as pointValues
    std::span<PointRuntime> pointValues;
    DboperHandle* dboper = nullptr;
    const SegmentHeader* segmentHeader = nullptr;

    std::vector<vm::Instruction> instructions;  // one for each command, and one that stands for the end of the code
    std::vector<vm::PointLink> inputs;
    std::vector<vm::PointLink> outputs;
    std::vector<vm::Variable> timers;
    std::vector<std::uint32_t> timerArrays;
    std::uint64_t timerCells = 0;  // that a timer advance visits

    vm::Registers run;
    const vm::Segment* global = &vm::kNoSegment;
    const vm::Segment* local = &vm::kNoSegment;
    bool tracing = false;  // the log level at the start of the run asks for every value

    // What an address means by a segment number; kNoSegment, which has no variables, if nothing.
    const vm::Segment& Addressed(std::int32_t segment) const {
        if (segment == kVmGlobalSegment) return *global;
        return segment == kVmLocalSegment ? *local : vm::kNoSegment;
    }

    bool HasLocalSegment() const { return local != &vm::kNoSegment; }

    // The local segment after a return: number 0 stands for none.
    void RestoreSegment(std::uint32_t number) {
        run.ds = number;
        local = number != 0 && number < segmentCount ? segments.data() + number : &vm::kNoSegment;
    }

    // Calls visit(descriptor, variable) for the variables of one segment, or of all.
    template <class Visit>
    void ForEachVariable(std::uint32_t segment, Visit visit) const {
        const vm::Segment& own = segments[segment];
        for (std::uint32_t i = 0; i < own.vars.size(); ++i) visit(own.vars[i], vm::Variable{&own.cells[i], segment, i});
    }

    template <class Visit>
    void ForEachVariable(Visit visit) const {
        for (std::uint32_t segment = 0; segment < segments.size(); ++segment) ForEachVariable(segment, visit);
    }
};

}  // namespace velmora
