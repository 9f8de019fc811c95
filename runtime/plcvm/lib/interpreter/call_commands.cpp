// SET_DS, CALL and RET. SET_DS pushes the call stack entry, a CALL of program code fills in its return address, and
// RET pops it.

#include <algorithm>

#include "runtime/plcvm/lib/functions/libraries.h"
#include "runtime/plcvm/lib/interpreter/commands.h"

namespace velmora::vm {
namespace {

constexpr std::uint32_t kAfterProgramEnd = 0xFFFF'FFFF;

bool RaiseUnknownSegment(BoundMachine& machine, const char* what, std::uint32_t number) {
    return Raise(machine, {VmErrorCode::InvalidDataSegment, number}, "%s DS is out of range (%d)", what, number);
}

void ClearStackOutputs(BoundMachine& machine, VmCallParams params) {
    std::ranges::fill(machine.paramStack.subspan(machine.run.psp, params.outputs), VmCell{});
}

bool CallProgramCode(BoundMachine& machine, VmCallTarget target, VmCallParams params) {
    Registers& run = machine.run;
    if (target.kind.Class() == VmCallClass::Stack) {
        if (!CheckStackRoom(machine, params.outputs)) return false;
        ClearStackOutputs(machine, params);
    }
    const auto address = static_cast<std::uint32_t>(target.number);
    if (address >= machine.code.size() || run.csp == 0) return RaiseOutsideCode(machine, "Call", address);
    machine.callStack[run.csp - 1].returnAddress = run.cp + 1;
    run.cp = address;
    return true;
}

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

bool EnterSegment(BoundMachine& machine, const Operands& operands) {
    Registers& run = machine.run;
    if (run.csp >= machine.callStack.size()) {
        return Raise(machine, {VmErrorCode::CallStackOverflow, run.cp, 1}, "Call stack overflow (%u)", run.csp + 1);
    }
    const auto from = operands.src1.Get<std::int32_t>();
    const std::span<VmCell> cells = machine.Addressed(from).cells;
    if (cells.empty()) return RaiseAbsentSegment(machine, "Set", from);
    const std::uint32_t number = cells[kVmSegmentBaseVar].Get<std::uint32_t>() + operands.src2.Get<std::uint32_t>();
    if (number >= machine.segments.size()) return RaiseUnknownSegment(machine, "Set", number);

    machine.callStack[run.csp++].segment = run.ds;
    run.ds = number;
    machine.local = &machine.segments[number];
    return true;
}

bool CallCommand(BoundMachine& machine, const Operands& operands) {
    const auto target = operands.src1.Get<VmCallTarget>();
    const auto params = operands.src2.Get<VmCallParams>();
    if (target.kind.IsProgramCode()) return CallProgramCode(machine, target, params);

    // A call of an unknown type stays where it is until the command limit ends the run.
    const Library* library = FindLibrary(target.kind.Type());
    if (library == nullptr) return true;

    const auto call = target.kind.Class() == VmCallClass::Stack ? CallOnStack : CallOnSegment;
    if (!call(machine, *library, target.number, params)) return false;
    ++machine.run.cp;
    return !VmIsCritical(machine.state->lastError);  // an external procedure may have set one
}

bool Return(BoundMachine& machine, const Operands& /*operands*/) {
    Registers& run = machine.run;
    if (run.csp == 0) {
        run.stopReason = VmStopReason::ProgramEnd;
        run.cp = kAfterProgramEnd;
        return true;
    }
    const VmCallStackEntry entry = machine.callStack[run.csp - 1];
    if (entry.returnAddress >= machine.code.size()) return RaiseOutsideCode(machine, "Ret", entry.returnAddress);
    if (entry.segment >= machine.segments.size()) return RaiseUnknownSegment(machine, "Ret", entry.segment);
    --run.csp;
    run.cp = entry.returnAddress;
    machine.RestoreSegment(entry.segment);
    return true;
}

}  // namespace velmora::vm
