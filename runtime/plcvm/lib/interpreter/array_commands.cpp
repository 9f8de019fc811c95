// The commands that copy whole arrays.

#include "runtime/plcvm/lib/interpreter/commands.h"

namespace velmora::vm {
namespace {

bool RaiseInvalidArray(BoundMachine& machine, VmAddress address) {
    return Raise(machine, {VmErrorCode::InvalidArrayAddress, address.segment, address.index},
                 "Invalid operand array address (%d:%d)", address.segment, address.index);
}

// Copies `count` values, which neither array is shorter than if the two have the same size.
bool CopyCells(BoundMachine& machine, std::uint32_t source, std::uint32_t destination, std::uint32_t count,
               Work& work) {
    const std::span<VmCell> from = machine.arrays[source].cells;
    const std::span<VmCell> to = machine.arrays[destination].cells;
    if (from.size() != to.size()) {
        return Raise(machine, {VmErrorCode::ArraySizeMismatch, source, source},
                     "Arrays %u and %u size mismatch (%d, %d)", source, destination, from.size_bytes(),
                     to.size_bytes());
    }
    if (!work.Weigh(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) to[i].CopyValue(from[i]);
    return true;
}

}  // namespace

bool CopyArray(BoundMachine& machine, Operands operands) {
    const auto from = operands.Src1().Get<VmAddress>();
    const auto to = operands.Dst().Get<VmAddress>();
    const std::uint32_t source = ArrayNumber(machine, from);
    const std::uint32_t destination = ArrayNumber(machine, to);
    if (!IsArray(machine, source)) return RaiseInvalidArray(machine, from);
    if (!IsArray(machine, destination)) return RaiseInvalidArray(machine, to);
    Work work{machine};
    return CopyCells(machine, source, destination, machine.arrays[source].elementCount, work);
}

bool CopyNumberedArray(BoundMachine& machine, Operands operands) {
    const auto source = operands.Src1().Get<std::uint32_t>();
    const std::uint32_t destination = ArrayNumber(machine, operands.Dst().Get<VmAddress>());
    if (!IsArray(machine, source)) return RaiseInvalidArrayNumber(machine, "operand", source);
    if (!IsArray(machine, destination)) return RaiseInvalidArrayNumber(machine, "operand", destination);
    Work work{machine};
    return CopyCells(machine, source, destination, machine.arrays[source].elementCount, work);
}

bool CopyElements(BoundMachine& machine, std::uint32_t source, std::uint32_t destination, Work& work) {
    return CopyCells(machine, source, destination, machine.arrays[destination].elementCount, work);
}

}  // namespace velmora::vm
