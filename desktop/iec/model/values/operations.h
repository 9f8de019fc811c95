// Which operand types an operator takes, which type it gives, and which operand must be converted first.
// Every answer is one look into a constant table.
#pragma once

#include <cstdint>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/language/type_numbers.h"

namespace velmora {

enum class IecOperation : std::uint8_t {
    None = 0,
    Add = 1,
    Subtract = 2,
    Multiply = 3,
    Divide = 4,
    RealMod = 5,
    Power = 6,
    Div = 7,
    Mod = 8,
    Shl = 9,
    Shr,
    Rol,
    Ror,
    Negate = 13,
    Abs,
    Sqrt,
    Ln,
    Log,
    Exp,
    Log2,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Round,
    Trunc,
    Frac,
    Not = 29,
    And = 30,
    Or = 31,
    Xor = 32,
    Compare = 33,
    TestEq,
    TestNe,
    TestLt,
    TestLe,
    TestGt,
    TestGe,
    TimerStart,
    TimerStop,
    TimerStarted,
    TimerValue,
    Convert = 44,  // explicitly; for this and the next two, the operands are the source and the target type
    TruncConvert = 45,
    Assign = 46,
};

// Which operands become the result type (for a comparison, the common type).
enum class TOperandConversion : std::uint8_t { NotAllowed = 0, None = 1, First = 2, Second = 4, Both = 6 };

// Operands of one type pass for any operation.
TOperandConversion CheckOperationTypes(IecOperation operation, IecTypeNo first, IecTypeNo second,
                                       TTypeClass firstClass = tcBasic, TTypeClass secondClass = tcBasic);
// kNoType if there is none, also for Convert. Negate and Not ignore the second type.
IecTypeNo GetOperationResultType(IecOperation operation, IecTypeNo first, IecTypeNo second,
                                 TTypeClass firstClass = tcBasic, TTypeClass secondClass = tcBasic);
bool IsAssignCompatible(IecTypeNo source, IecTypeNo target);
bool HasUnaryMinus(IecTypeNo typeNo);
bool IsIntegerType(IecTypeNo typeNo, TTypeClass typeClass);

// A subrange, and in the second an enumeration, counts as DINT.
IecTypeNo ResolveOperandType(TTypeClass typeClass, IecTypeNo typeNo);
IecTypeNo ResolveEnumTypeNo(TTypeClass typeClass, IecTypeNo typeNo);

IecOperation TokenToOperation(int tokenCode);

}  // namespace velmora
