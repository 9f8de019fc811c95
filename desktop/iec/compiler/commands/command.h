// A command while the compiler works on it: what the image will hold, and the compiler's own bookkeeping.
// Until the link, jumps name labels and calls name entries of the unit's callee list.
#pragma once

#include <cstdint>
#include <vector>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/values/typed_value.h"
#include "runtime/plcvm/lib/image/opcodes.h"

namespace velmora {

struct TOperand {
    VmOperandKind kind = VmOperandKind::None;
    TIecValue value{};  // of a variable or array: its VmAddress
    IecTypeNo typeNo = kNoType;

    bool IsConst() const { return kind == VmOperandKind::Immediate; }
    bool IsVar() const { return kind == VmOperandKind::Variable; }
    bool IsArray() const { return kind == VmOperandKind::Array; }
    VmAddress Address() const { return value.Get<VmAddress>(); }
    std::int32_t Number() const { return value.Get<std::int32_t>(); }
    TOperand As(IecTypeNo otherType) const { return {kind, value, otherType}; }
};

struct TCommand {
    VmOpcode opcode{};
    TOperand src1{};
    TOperand src2{};
    TOperand dst{};
    std::int32_t label = 0;  // 0 is none
    std::int32_t sourcePos = 0;
    // The link sets these two.
    std::int32_t unitId = 0;
    IecLangType language = IecLangType::None;
};

using TCommandList = std::vector<TCommand>;

// Only the bytes that the type uses, and zeros in the rest. Any type but the basic ones is read as an ordinal.
TIecValue CanonicalValue(const TIecValue& value, IecTypeNo typeNo);

TOperand MakeConstOperand(const TIecValue& value, IecTypeNo typeNo);
TOperand MakeDintOperand(std::int32_t value);
TOperand MakeVarOperand(int selector, int index, IecTypeNo typeNo = kNoType);
TOperand MakeArrayOperand(const TIecValue& address);
// The same variable, array or constant bits, whatever the types.
bool SameOperand(const TOperand& a, const TOperand& b);

TCommand NewCommand(VmOpcode opcode, const TOperand& dst = {}, const TOperand& src1 = {}, const TOperand& src2 = {});
TCommand NewCodeVersion();
TCommand NewMov(const TOperand& dst, const TOperand& source);  // of the source's type
TCommand NewPushConst(const TOperand& value, IecTypeNo typeTag);
TCommand NewPushVars(const TOperand& first, int count);
TCommand NewPopVars(const TOperand& last, int count);
TCommand NewPushEmpty(int count);
TCommand NewAget(const TOperand& dst, const TOperand& array, const TOperand& offset);
TCommand NewAput(const TOperand& array, const TOperand& offset, const TOperand& variable);
// ACOPY from an array, ACOPY_ABS from a value that is an array's number.
TCommand NewAcopy(const TOperand& array, const TOperand& source);
TCommand NewCmp(const TOperand& first, const TOperand& second);  // in the type of the second
TCommand NewJump(VmOpcode opcode, std::int32_t target);
TCommand NewIf(bool jumpsWhen, const TOperand& condition, std::int32_t target);
TCommand NewSetDs(std::int32_t base, std::int32_t offset);
TCommand NewLoadPoints(int selector);
TCommand NewSavePoints(int selector);
TCommand NewCall(VmCallTarget target, VmCallParams params);

// Makes it a NOP that keeps its label and position.
void ClearCommand(TCommand& command);

// Of JMP to JMP_GE, IF_TRUE and IF_FALSE: a label, and after the link an address.
bool HasJumpTarget(const TCommand& command);
std::int32_t JumpTarget(const TCommand& command);
void SetJumpTarget(TCommand& command, std::int32_t target);

VmCommand ToVmCommand(const TCommand& command);

}  // namespace velmora
