// The instruction set as the compiler sees it: which typed opcode does an operation on given types, and the classes
// of opcodes. The opcodes and their operand types are the virtual machine's own table.
#pragma once

#include <optional>
#include <string>

#include "desktop/iec/model/values/operations.h"
#include "desktop/iec/model/values/typed_value.h"
#include "runtime/plcvm/lib/image/opcodes.h"

namespace velmora {

// The caller converts each source to the type named here.
struct TCommandSelection {
    VmOpcode opcode{};
    bool swap = false;            // the operation's second operand is the command's first source
    IecTypeNo dstType = kNoType;  // none for a comparison
    IecTypeNo src1Type = kNoType;
    IecTypeNo src2Type = kNoType;
};

// An enumeration or subrange counts as DINT. A unary operation has no second type. Nothing for types that the
// machine cannot compute with in that way, strings among them.
std::optional<TCommandSelection> SelectCommand(IecOperation operation, IecTypeNo first, IecTypeNo second = kNoType,
                                               TTypeClass firstClass = tcBasic, TTypeClass secondClass = tcBasic);
std::optional<TCommandSelection> SelectCastCommand(IecTypeNo target, IecTypeNo source);

// What the conversion command would give at run time. Nothing, after an error message, for any other opcode.
std::optional<TIecValue> FoldConstantCast(VmOpcode opcode, const TIecValue& value);

// TestEq to TestGe for the token of a comparison, otherwise None.
IecOperation TokenToTestOperation(int tokenCode);
VmOpcode CmpOpcodeForType(IecTypeNo typeNo);          // Nop if there is none
VmOpcode TimerOpcodeOf(std::int32_t hostFunctionId);  // likewise

// In upper case; a number that has no name gives its digits.
std::string GetOpcodeName(VmOpcode opcode);

bool IsExpressionCommand(VmOpcode opcode);  // computes its destination from its sources
bool IsValueCommand(VmOpcode opcode);       // that, or MOV
bool IsCmpCommand(VmOpcode opcode);
bool IsTestCommand(VmOpcode opcode);
bool IsJumpCommand(VmOpcode opcode);
bool IsIfCommand(VmOpcode opcode);
bool IsTimerCommand(VmOpcode opcode);

}  // namespace velmora
