// The commands that work on the machine rather than on values; stack_commands.h and call_commands.h hold more.
// Each runs with CP on itself and gives false after raising a critical error.
#pragma once

#include <algorithm>
#include <limits>

#include "runtime/plcvm/lib/image/opcodes.h"
#include "runtime/plcvm/lib/interpreter/instruction.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora::vm {

// An operand that names a variable is that variable's cell; any other is its own cell inside the command. Each is
// found only when asked for.
class Operands {
public:
    Operands(std::byte* image, std::uint32_t localOffset, const Instruction& instruction)
        : image_{image}, localOffset_{localOffset}, instruction_{instruction} {}

    VmCell& Src1() const { return Cell(instruction_.Src1()); }
    VmCell& Src2() const { return Cell(instruction_.Src2()); }
    VmCell& Dst() const { return Cell(instruction_.Dst()); }

private:
    VmCell& Cell(Operand operand) const {
        return *reinterpret_cast<VmCell*>(image_ + ((localOffset_ & operand.localMask) + operand.offset));
    }

    std::byte* image_;
    std::uint32_t localOffset_;  // 0 for a command without local operands
    const Instruction& instruction_;
};

bool CopyArray(BoundMachine& machine, Operands operands);
bool CopyNumberedArray(BoundMachine& machine, Operands operands);

// Both numbers must be those of arrays.
class Work;
bool CopyElements(BoundMachine& machine, std::uint32_t source, std::uint32_t destination, Work& work);

// Leaves CP on the command to go on with.
bool CallLibrary(BoundMachine& machine, VmCallTarget target, VmCallParams params);

bool LoadPoints(BoundMachine& machine, Operands operands);
bool SavePoints(BoundMachine& machine, Operands operands);

bool StartTimer(BoundMachine& machine, Operands operands);
bool StopTimer(BoundMachine& machine, Operands operands);
bool ReadTimerRunning(BoundMachine& machine, Operands operands);
bool ReadTimer(BoundMachine& machine, Operands operands);

inline constexpr std::uint32_t kNoArray = 0xFFFF'FFFF;

// Commands whose work grows with the data count it against the command limit, so that no run outlasts its bound:
// every kCellsPerCommand cells that one command copies or visits count as one command more, and a linked point as
// that many cells. A command weighs its cells before it works on them. Library functions whose work varies may charge
// it too, while their CALL runs.
inline constexpr std::uint64_t kCellsPerCommand = 8;

// Takes `units` more from what is left of the limit, or gives false after raising error 106.
bool ChargeUnits(BoundMachine& machine, std::int64_t units);

class Work {
public:
    explicit Work(BoundMachine& machine) : machine_{machine} {}

    bool Weigh(std::uint64_t cells) {
        cells_ += cells;
        if (cells_ < kCellsPerCommand) [[likely]]
            return true;
        const auto units = static_cast<std::int64_t>(cells_ / kCellsPerCommand);
        if (units == charged_) return true;
        if (!ChargeUnits(machine_, units - charged_)) return false;
        charged_ = units;
        return true;
    }

private:
    BoundMachine& machine_;
    std::uint64_t cells_ = 0;  // stays far from overflowing, as a command stops once it is over the limit
    std::int64_t charged_ = 0;
};

inline std::int32_t Saturated(std::int64_t count) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// The absolute number that an array address stands for, which need not be an array's; kNoArray without an array base.
inline std::uint32_t ArrayNumber(const BoundMachine& machine, VmAddress address) {
    const std::span<VmCell> cells = machine.Addressed(address.segment).cells;
    if (cells.size() <= kVmArrayBaseVar) [[unlikely]]
        return kNoArray;
    return cells.data()[kVmArrayBaseVar].Get<std::uint32_t>() + static_cast<std::uint32_t>(address.index);
}

inline bool IsArray(const BoundMachine& machine, std::uint32_t number) {
    return number < machine.arrayCount;
}

// Null if there is no such array or no such element.
inline VmCell* FindElement(const BoundMachine& machine, std::uint32_t number, std::int32_t index) {
    if (!IsArray(machine, number)) [[unlikely]]
        return nullptr;
    const Array& found = machine.arrays.data()[number];
    if (static_cast<std::uint32_t>(index) >= found.elementCount) [[unlikely]]
        return nullptr;
    return found.cells.data() + index;
}

inline VmCell* FindElement(const BoundMachine& machine, const VmCell& array, std::int32_t index) {
    return FindElement(machine, ArrayNumber(machine, array.Get<VmAddress>()), index);
}

// Critical errors that more than one command can meet. Each gives false.
[[gnu::cold]] bool RaiseUnknownCommand(BoundMachine& machine);
[[gnu::cold]] bool RaiseCommandLimit(BoundMachine& machine, std::int64_t count);
[[gnu::cold]] bool RaiseInvalidVariable(BoundMachine& machine, VmAddress address);
[[gnu::cold]] bool RaiseOutsideCode(BoundMachine& machine, const char* what, std::uint32_t address);
[[gnu::cold]] bool RaiseInvalidArrayNumber(BoundMachine& machine, const char* what, std::uint32_t number);
[[gnu::cold]] bool RaiseUnknownSegment(BoundMachine& machine, const char* what, std::uint32_t number);
[[gnu::cold]] bool RaiseAbsentSegment(BoundMachine& machine, const char* what, std::int32_t segment);

// How errors name SET_DS, LOAD_POINTS and SAVE_POINTS.
const char* SegmentCommandName(VmOpcode opcode);

}  // namespace velmora::vm
