#include "runtime/plcvm/lib/interpreter/commands.h"

namespace velmora::vm {

bool RaiseUnknownCommand(BoundMachine& machine) {
    const int opcode = Underlying(machine.code[machine.run.cp].Opcode());
    return Raise(machine, {VmErrorCode::UnknownCommand, opcode}, "Unknown command code (%d)", opcode);
}

bool RaiseCommandLimit(BoundMachine& machine, std::int64_t count) {
    return Raise(machine, {VmErrorCode::CommandLimit, Saturated(count), machine.run.limit},
                 "Command limit was exeeded (%d)", Saturated(count));
}

bool ChargeUnits(BoundMachine& machine, std::int64_t units) {
    Registers& run = machine.run;
    const std::int64_t count = run.counter - run.budget + run.charged + units;
    if (count > run.limit) return RaiseCommandLimit(machine, count);
    run.charged += units;
    // The commands that the work stands for come off the interpreter's budget, as they do off the limit, though
    // never the command itself; they do not count as commands done.
    const std::int64_t taken = std::clamp<std::int64_t>(units, 0, run.budget - 1);
    run.budget -= taken;
    run.counter -= taken;
    return true;
}

bool RaiseInvalidVariable(BoundMachine& machine, VmAddress address) {
    return Raise(machine, {VmErrorCode::InvalidVarAddress, address.segment, address.index},
                 "Invalid operand var address (%d:%05d)", address.segment, address.index);
}

bool RaiseOutsideCode(BoundMachine& machine, const char* what, std::uint32_t address) {
    return Raise(machine, {VmErrorCode::InvalidCommandAddress, address}, "%s address is outside of code (%d)", what,
                 address);
}

bool RaiseInvalidArrayNumber(BoundMachine& machine, const char* what, std::uint32_t number) {
    return Raise(machine, {VmErrorCode::InvalidArrayNumber, number}, "Invalid %s array absolute address (%d)", what,
                 number);
}

bool RaiseAbsentSegment(BoundMachine& machine, const char* what, std::int32_t segment) {
    return Raise(machine, {VmErrorCode::InvalidDataSegment, segment}, "%s DS is NULL (%d)", what, segment);
}

bool RaiseUnknownSegment(BoundMachine& machine, const char* what, std::uint32_t number) {
    return Raise(machine, {VmErrorCode::InvalidDataSegment, number}, "%s DS is out of range (%d)", what, number);
}

const char* SegmentCommandName(VmOpcode opcode) {
    if (opcode == VmOpcode::SetDs) return "Set";
    return opcode == VmOpcode::LoadPoints ? "Load direct vars" : "Save direct vars";
}

}  // namespace velmora::vm
