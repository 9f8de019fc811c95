// SET_DS, CALL and RET, for the interpreter to inline. SET_DS pushes the call stack entry, a CALL of program code
// fills in its return address, and RET pops it.
#pragma once

#include <algorithm>

#include "runtime/plcvm/lib/interpreter/stack_commands.h"

namespace velmora::vm {

inline constexpr std::uint32_t kAfterProgramEnd = 0xFFFF'FFFF;

inline void ClearStackOutputs(BoundMachine& machine, VmCallParams params) {
    std::ranges::fill(machine.paramStack.subspan(machine.run.psp, params.outputs), VmCell{});
}

inline bool CallProgramCode(BoundMachine& machine, VmCallTarget target, VmCallParams params) {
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

inline bool EnterSegment(BoundMachine& machine, const Operands& operands) {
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

// This and Return leave CP on the command to go on with.
inline bool CallCommand(BoundMachine& machine, const Operands& operands) {
    const auto target = operands.src1.Get<VmCallTarget>();
    const auto params = operands.src2.Get<VmCallParams>();
    return target.kind.IsProgramCode() ? CallProgramCode(machine, target, params)
                                       : CallLibrary(machine, target, params);
}

inline bool Return(BoundMachine& machine, const Operands& /*operands*/) {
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
