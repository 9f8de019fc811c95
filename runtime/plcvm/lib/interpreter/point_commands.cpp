// LOAD_POINTS and SAVE_POINTS. On the global segment they serve the linked variables of every segment, so on the
// local one they have nothing left to do.

#include "runtime/plcvm/lib/interpreter/commands.h"
#include "runtime/plcvm/lib/machine/point_links.h"
#include "runtime/plcvm/lib/machine/timers.h"

namespace velmora::vm {
namespace {

bool CheckSegment(BoundMachine& machine, VmOpcode opcode, std::int32_t segment) {
    if (!machine.Addressed(segment).cells.empty()) return true;
    return RaiseAbsentSegment(machine, SegmentCommandName(opcode), segment);
}

}  // namespace

bool LoadPoints(BoundMachine& machine, Operands operands) {
    const auto segment = operands.Src1().Get<std::int32_t>();
    if (segment != kVmGlobalSegment) return CheckSegment(machine, VmOpcode::LoadPoints, segment);
    if (!Work{machine}.Weigh(machine.inputs.size() * kCellsPerCommand + machine.timerCells)) return false;
    LoadLinkedInputs(machine);
    AdvanceTimers(machine);
    return true;
}

bool SavePoints(BoundMachine& machine, Operands operands) {
    const auto segment = operands.Src1().Get<std::int32_t>();
    if (segment != kVmGlobalSegment) return CheckSegment(machine, VmOpcode::SavePoints, segment);
    if (!Work{machine}.Weigh(machine.outputs.size() * kCellsPerCommand)) return false;
    SaveLinkedOutputs(machine);
    return true;
}

}  // namespace velmora::vm
