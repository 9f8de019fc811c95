// A CALL into the standard library, the host library or the external procedure.

#include "runtime/plcvm/lib/functions/libraries.h"
#include "runtime/plcvm/lib/interpreter/call_commands.h"

namespace velmora::vm {
namespace {

bool Invoke(BoundMachine& machine, const Library& library, std::int32_t id, std::span<VmCell> cells,
            VmCallParams params) {
    const VmCallResult result = library.call(true, id, cells, params.first, params.inputs, params.outputs, &machine);
    if (result == VmCallResult::Done) return true;
    return Raise(machine, {VmErrorCode::CallFailed, id, Underlying(result)}, "%s function %d returns error %d",
                 library.name, id, Underlying(result));
}

// The outputs are computed above the inputs, and then take their place.
bool CallOnStack(BoundMachine& machine, const Library& library, std::int32_t id, VmCallParams params) {
    if (!CheckStackRoom(machine, params.outputs) || !CheckStackHolds(machine, params.inputs)) return false;
    ClearStackOutputs(machine, params);
    const std::uint32_t base = machine.run.psp - params.inputs;
    const std::span<VmCell> cells = machine.paramStack.subspan(base, params.inputs + params.outputs);
    params.first = 0;
    if (!Invoke(machine, library, id, cells, params)) return false;
    for (std::size_t i = 0; i < params.outputs; ++i) {
        cells[i].CopyValue(cells[params.inputs + i]);
        cells[i].state = VmCellState::Value;
    }
    machine.run.psp = base + params.outputs;
    return true;
}

bool CallOnSegment(BoundMachine& machine, const Library& library, std::int32_t id, VmCallParams params) {
    if (!machine.HasLocalSegment()) return RaiseAbsentSegment(machine, "Call", kVmLocalSegment);
    return Invoke(machine, library, id, machine.local->cells, params);
}

}  // namespace

bool CallLibrary(BoundMachine& machine, VmCallTarget target, VmCallParams params) {
    // A call of an unknown type stays where it is until the command limit ends the run.
    const Library* library = FindLibrary(target.kind.Type());
    if (library == nullptr) return true;

    const auto call = target.kind.Class() == VmCallClass::Stack ? CallOnStack : CallOnSegment;
    // An external procedure, or the command limit, may have left a critical error.
    if (!call(machine, *library, target.number, params) || VmIsCritical(machine.state->lastError)) return false;
    ++machine.run.cp;
    return true;
}

}  // namespace velmora::vm
