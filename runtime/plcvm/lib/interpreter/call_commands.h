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

inline bool CallProgramCode(BoundMachine& machine, VmCallTarget target, const VmCell& counts) {
    Registers& run = machine.run;
    if (target.kind.Class() == VmCallClass::Stack) {
        const auto params = counts.Get<VmCallParams>();
        if (!CheckStackRoom(machine, params.outputs)) return false;
        ClearStackOutputs(machine, params);
    }
    const auto address = static_cast<std::uint32_t>(target.number);
    if (address >= machine.code.size() || run.csp == 0) return RaiseOutsideCode(machine, "Call", address);
    machine.callStack.data()[run.csp - 1].returnAddress = run.cp + 1;
    run.cp = address;
    return true;
}

inline bool EnterSegment(BoundMachine& machine, Operands operands) {
    Registers& run = machine.run;
    if (run.csp >= machine.callStack.size()) {
        return Raise(machine, {VmErrorCode::CallStackOverflow, run.cp, 1}, "Call stack overflow (%u)", run.csp + 1);
    }
    const auto from = operands.Src1().Get<std::int32_t>();
    const std::span<VmCell> cells = machine.Addressed(from).cells;
    if (cells.empty()) [[unlikely]]
        return RaiseAbsentSegment(machine, "Set", from);
    const std::uint32_t number =
        cells.data()[kVmSegmentBaseVar].Get<std::uint32_t>() + operands.Src2().Get<std::uint32_t>();
    if (number >= machine.segmentCount) [[unlikely]]
        return RaiseUnknownSegment(machine, "Set", number);

    machine.callStack.data()[run.csp++].segment = run.ds;
    run.ds = number;
    machine.local = machine.segments.data() + number;
    return true;
}

// This and Return leave CP on the command to go on with.
inline bool CallCommand(BoundMachine& machine, Operands operands) {
    const auto target = operands.Src1().Get<VmCallTarget>();
    return target.kind.IsProgramCode() ? CallProgramCode(machine, target, operands.Src2())
                                       : CallLibrary(machine, target, operands.Src2().Get<VmCallParams>());
}

inline bool Return(BoundMachine& machine, Operands /*operands*/) {
    Registers& run = machine.run;
    if (run.csp == 0) {
        run.stopReason = VmStopReason::ProgramEnd;
        run.cp = kAfterProgramEnd;
        return true;
    }
    const VmCallStackEntry entry = machine.callStack.data()[run.csp - 1];
    if (entry.returnAddress >= machine.code.size()) return RaiseOutsideCode(machine, "Ret", entry.returnAddress);
    if (entry.segment >= machine.segmentCount) [[unlikely]]
        return RaiseUnknownSegment(machine, "Ret", entry.segment);
    --run.csp;
    run.cp = entry.returnAddress;
    machine.RestoreSegment(entry.segment);
    return true;
}

}  // namespace velmora::vm
