// The commands that move values between variables and the param stack. Every call of a function or block goes
// through them, so they are here for the interpreter to inline.
#pragma once

#include "runtime/plcvm/lib/interpreter/commands.h"

namespace velmora::vm {

inline void Push(BoundMachine& machine, VmCellState state, const VmCell& value) {
    VmCell& top = machine.paramStack.data()[machine.run.psp++];
    top.CopyValue(value);
    top.state = state;
}

// The number of the array that a variable of class Array names, or kNoArray after raising the fault.
inline std::uint32_t ArrayOfVariable(BoundMachine& machine, VmAddress variable, const VmCell& cell) {
    const auto address = cell.Get<VmAddress>();
    const std::uint32_t number = ArrayNumber(machine, address);
    if (IsArray(machine, number)) return number;
    Raise(machine, {VmErrorCode::InvalidArrayAddress, address.segment, address.index},
          "Invalid var %d:%05d array address (%d:%d)", variable.segment, variable.index, address.segment,
          address.index);
    return kNoArray;
}

inline bool PushVariable(BoundMachine& machine, const Segment& segment, VmAddress variable) {
    const VmCell& cell = segment.cells.data()[variable.index];
    switch (segment.vars.data()[variable.index].Class()) {
        case TTypeClass::tcBasic:
        case TTypeClass::tcEnum:
        case TTypeClass::tcSubrange: Push(machine, VmCellState::Value, cell); return true;
        case TTypeClass::tcArray: {
            const std::uint32_t number = ArrayOfVariable(machine, variable, cell);
            if (number == kNoArray) return false;
            Push(machine, VmCellState::ArrayReference, VmCell::Of(number));
            return true;
        }
        default: ++machine.run.psp; return true;
    }
}

inline bool AssignArray(BoundMachine& machine, const Segment& segment, VmAddress variable, std::uint32_t source,
                        Work& work) {
    VmCell& cell = segment.cells.data()[variable.index];
    if (segment.vars.data()[variable.index].Class() != TTypeClass::tcArray) [[likely]] {
        cell.Set(source);
        return true;
    }
    const std::uint32_t destination = ArrayOfVariable(machine, variable, cell);
    if (destination == kNoArray) return false;
    if (!IsArray(machine, source)) return RaiseInvalidArrayNumber(machine, "stack param", source);
    return CopyElements(machine, source, destination, work);
}

inline bool Assign(BoundMachine& machine, const Segment& segment, VmAddress variable, const VmCell& popped,
                   Work& work) {
    switch (popped.state) {
        case VmCellState::Value: segment.cells.data()[variable.index].CopyValue(popped); return true;
        case VmCellState::ArrayReference:
            return AssignArray(machine, segment, variable, popped.Get<std::uint32_t>(), work);
        case VmCellState::Empty: return true;
    }
    const int state = Underlying(popped.state);
    return Raise(machine, {VmErrorCode::UnknownPopType, state}, "Unknown stack param type (%d)", state);
}

inline bool HasVariable(const Segment& segment, std::int64_t index) {
    return static_cast<std::uint64_t>(index) < segment.cells.size();
}

inline bool CheckStackRoom(BoundMachine& machine, std::uint32_t cells) {
    const std::uint32_t used = machine.run.psp;
    if (cells <= machine.paramStack.size() - used) return true;
    return Raise(machine, {VmErrorCode::ParamStackOverflow, used, cells}, "Param stack overflow (%d)", used + cells);
}

inline bool CheckStackHolds(BoundMachine& machine, std::uint32_t cells) {
    const std::uint32_t used = machine.run.psp;
    if (cells <= used) return true;
    return Raise(machine, {VmErrorCode::ParamStackUnderflow, used, cells}, "Param stack underflow (%d)", used - cells);
}

inline bool PushConst(BoundMachine& machine, Operands operands) {
    if (!CheckStackRoom(machine, 1)) return false;
    Push(machine, VmCellState::Value, operands.Src1());
    return true;
}

inline bool PushEmpty(BoundMachine& machine, Operands operands) {
    const auto count = operands.Src2().Get<std::uint32_t>();
    if (!CheckStackRoom(machine, count) || !Work{machine}.Weigh(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) Push(machine, VmCellState::Empty, operands.Src1());
    return true;
}

inline bool PushVars(BoundMachine& machine, Operands operands) {
    const auto first = operands.Src1().Get<VmAddress>();
    const auto count = operands.Src2().Get<std::int32_t>();
    if (!CheckStackRoom(machine, count)) return false;
    const Segment& segment = machine.Addressed(first.segment);
    if (!HasVariable(segment, first.index) || !HasVariable(segment, std::int64_t{first.index} + count - 1)) {
        return RaiseInvalidVariable(machine, first);
    }
    if (count == 1) [[likely]]
        return PushVariable(machine, segment, first);  // most calls pass one value
    if (!Work{machine}.Weigh(count)) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!PushVariable(machine, segment, {first.segment, first.index + i})) return false;
    }
    return true;
}

inline bool PopVars(BoundMachine& machine, Operands operands) {
    const auto last = operands.Src1().Get<VmAddress>();
    const auto count = operands.Src2().Get<std::int32_t>();
    if (!CheckStackHolds(machine, count)) return false;
    const Segment& segment = machine.Addressed(last.segment);
    if (!HasVariable(segment, last.index) || !HasVariable(segment, std::int64_t{last.index} - count + 1)) {
        return RaiseInvalidVariable(machine, last);
    }
    VmCell* const stack = machine.paramStack.data();
    if (count == 1 && stack[machine.run.psp - 1].state == VmCellState::Value) [[likely]] {
        segment.cells.data()[last.index].CopyValue(stack[--machine.run.psp]);  // what most calls pass back
        return true;
    }
    Work work{machine};
    if (!work.Weigh(count)) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!Assign(machine, segment, {last.segment, last.index - i}, stack[--machine.run.psp], work)) return false;
    }
    return true;
}

}  // namespace velmora::vm
