// The commands that work on the machine rather than on values; stack_commands.h and call_commands.h hold more.
// Each runs with CP on itself and gives false after raising a critical error.
#pragma once

#include <algorithm>
#include <limits>

#include "runtime/plcvm/lib/image/opcodes.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora::vm {

// An operand that names a variable is that variable's cell; any other is its own cell inside the command.
struct Operands {
    VmCell& src1;
    VmCell& src2;
    VmCell& dst;
};

bool CopyArray(BoundMachine& machine, const Operands& operands);
bool CopyNumberedArray(BoundMachine& machine, const Operands& operands);

// Both numbers must be those of arrays.
bool CopyElements(BoundMachine& machine, std::uint32_t source, std::uint32_t destination);

// Leaves CP on the command to go on with.
bool CallLibrary(BoundMachine& machine, VmCallTarget target, VmCallParams params);

bool LoadPoints(BoundMachine& machine, const Operands& operands);
bool SavePoints(BoundMachine& machine, const Operands& operands);

bool StartTimer(BoundMachine& machine, const Operands& operands);
bool StopTimer(BoundMachine& machine, const Operands& operands);
bool ReadTimerRunning(BoundMachine& machine, const Operands& operands);
bool ReadTimer(BoundMachine& machine, const Operands& operands);

inline constexpr std::uint32_t kNoArray = 0xFFFF'FFFF;

// Commands whose work grows with the data count it against the command limit, so that no run outlasts its bound:
// every kCellsPerCommand cells that one command copies or visits count as one command more, and a linked point as
// that many cells. Weighs the cells before the command does the work, and gives false after raising error 106 if
// the limit cannot take them.
inline constexpr std::uint64_t kCellsPerCommand = 8;
bool ChargeCells(BoundMachine& machine, std::uint64_t cells);

inline std::int32_t Saturated(std::int64_t count) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// The absolute number that an array address stands for, which need not be an array's; kNoArray without an array base.
inline std::uint32_t ArrayNumber(const BoundMachine& machine, VmAddress address) {
    const std::span<VmCell> cells = machine.Addressed(address.segment).cells;
    if (cells.size() <= kVmArrayBaseVar) return kNoArray;
    return cells[kVmArrayBaseVar].Get<std::uint32_t>() + static_cast<std::uint32_t>(address.index);
}

inline bool IsArray(const BoundMachine& machine, std::uint32_t number) {
    return number < machine.arrays.size();
}

// Null if there is no such array or no such element.
inline VmCell* FindElement(const BoundMachine& machine, const VmCell& array, std::int32_t index) {
    const std::uint32_t number = ArrayNumber(machine, array.Get<VmAddress>());
    if (!IsArray(machine, number)) return nullptr;
    const Array& found = machine.arrays[number];
    return static_cast<std::uint32_t>(index) < found.elementCount ? found.cells.data() + index : nullptr;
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
