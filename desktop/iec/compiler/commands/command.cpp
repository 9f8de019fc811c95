#include "desktop/iec/compiler/commands/command.h"

#include "desktop/iec/compiler/commands/instruction_set.h"

namespace velmora {
namespace {

using Op = VmOpcode;

constexpr TOperand kEmptyConst{.kind = VmOperandKind::Immediate};

}  // namespace

TIecValue CanonicalValue(const TIecValue& value, IecTypeNo typeNo) {
    switch (typeNo) {
        case kBoolType: return MakeBoolValue(value.Get<bool>());
        case kIntType: return MakeIntValue(value.Get<std::int16_t>());
        case kLrealType:
        case kTimeType:
        case kDateTimeType: return TIecValue::Of(value.Get<std::uint64_t>());
        default: return TIecValue::Of(value.Get<std::uint32_t>());
    }
}

TOperand MakeConstOperand(const TIecValue& value, IecTypeNo typeNo) {
    return {VmOperandKind::Immediate, CanonicalValue(value, typeNo), typeNo};
}

TOperand MakeDintOperand(std::int32_t value) {
    return MakeConstOperand(MakeDintValue(value), kDintType);
}

TOperand MakeVarOperand(int selector, int index, IecTypeNo typeNo) {
    return {VmOperandKind::Variable, TIecValue::Of(VmAddress{.segment = selector, .index = index}), typeNo};
}

TOperand MakeArrayOperand(const TIecValue& address) {
    return {VmOperandKind::Array, TIecValue::Of(address.Get<VmAddress>())};
}

bool SameOperand(const TOperand& a, const TOperand& b) {
    return a.kind == b.kind && a.value.Get<std::uint64_t>() == b.value.Get<std::uint64_t>();
}

TCommand NewCommand(VmOpcode opcode, const TOperand& dst, const TOperand& src1, const TOperand& src2) {
    return {.opcode = opcode, .src1 = src1, .src2 = src2, .dst = dst};
}

TCommand NewCodeVersion() {
    return {.opcode = Op::CodeVersion, .src1 = MakeDintOperand(kVmCommandSetVersion)};
}

TCommand NewMov(const TOperand& dst, const TOperand& source) {
    return NewCommand(Op::Mov, dst.As(source.typeNo), source, MakeDintOperand(source.typeNo));
}

TCommand NewPushConst(const TOperand& value, IecTypeNo typeTag) {
    return {.opcode = Op::PushConst, .src1 = value, .src2 = MakeDintOperand(typeTag)};
}

TCommand NewPushVars(const TOperand& first, int count) {
    return {.opcode = Op::PushVars, .src1 = first.As(kNoType), .src2 = MakeDintOperand(count)};
}

TCommand NewPopVars(const TOperand& last, int count) {
    return {.opcode = Op::PopVars, .src1 = last.As(kNoType), .src2 = MakeDintOperand(count)};
}

TCommand NewPushEmpty(int count) {
    return {.opcode = Op::PushEmpty, .src1 = kEmptyConst, .src2 = MakeDintOperand(count)};
}

TCommand NewAget(const TOperand& dst, const TOperand& array, const TOperand& offset) {
    return NewCommand(Op::Aget, dst, array, offset);
}

TCommand NewAput(const TOperand& array, const TOperand& offset, const TOperand& variable) {
    return NewCommand(Op::Aput, array, offset, variable);
}

TCommand NewAcopy(const TOperand& array, const TOperand& source) {
    return NewCommand(source.IsArray() ? Op::Acopy : Op::AcopyAbs, array, source, MakeDintOperand(0));
}

TCommand NewCmp(const TOperand& first, const TOperand& second) {
    return {.opcode = CmpOpcodeForType(second.typeNo), .src1 = first.As(second.typeNo), .src2 = second};
}

TCommand NewJump(VmOpcode opcode, std::int32_t target) {
    return {.opcode = opcode, .src1 = MakeDintOperand(target)};
}

TCommand NewIf(bool jumpsWhen, const TOperand& condition, std::int32_t target) {
    return {.opcode = jumpsWhen ? Op::IfEq : Op::IfNe, .src1 = condition, .src2 = MakeDintOperand(target)};
}

TCommand NewSetDs(std::int32_t base, std::int32_t offset) {
    return {.opcode = Op::SetDs, .src1 = MakeDintOperand(base), .src2 = MakeDintOperand(offset)};
}

TCommand NewLoadPoints(int selector) {
    return {.opcode = Op::LoadPoints, .src1 = MakeDintOperand(selector), .src2 = kEmptyConst};
}

TCommand NewSavePoints(int selector) {
    return {.opcode = Op::SavePoints, .src1 = MakeDintOperand(selector), .src2 = kEmptyConst};
}

TCommand NewCall(VmCallTarget target, VmCallParams params) {
    return {.opcode = Op::Call,
            .src1 = {VmOperandKind::Immediate, TIecValue::Of(target)},
            .src2 = {VmOperandKind::Immediate, TIecValue::Of(params)}};
}

void ClearCommand(TCommand& command) {
    command.opcode = Op::Nop;
    command.src1 = command.src2 = command.dst = {};
}

bool HasJumpTarget(const TCommand& command) {
    return IsJumpCommand(command.opcode) || IsIfCommand(command.opcode);
}

std::int32_t JumpTarget(const TCommand& command) {
    return (IsIfCommand(command.opcode) ? command.src2 : command.src1).Number();
}

void SetJumpTarget(TCommand& command, std::int32_t target) {
    (IsIfCommand(command.opcode) ? command.src2 : command.src1) = MakeDintOperand(target);
}

VmCommand ToVmCommand(const TCommand& command) {
    return {.opcodeWord = static_cast<std::uint32_t>(command.opcode),
            .src1Kind = command.src1.kind,
            .src2Kind = command.src2.kind,
            .dstKind = command.dst.kind,
            .reserved = 0,
            .src1 = command.src1.value,
            .src2 = command.src2.value,
            .dst = command.dst.value};
}

}  // namespace velmora
