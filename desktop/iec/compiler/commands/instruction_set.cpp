#include "desktop/iec/compiler/commands/instruction_set.h"

#include <algorithm>
#include <array>

#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/language/tokens.h"
#include "platform/base/format.h"
#include "runtime/plcvm/lib/image/function_ids.h"
#include "runtime/plcvm/lib/interpreter/evaluate.h"

namespace velmora {
namespace {

using Op = VmOpcode;
using Form = VmCommandForm;
using Operation = IecOperation;

// The opcodes of one operation, from `first` to `last`, narrowest operands first.
struct TFamily {
    Operation operation;
    Op first;
    Op last;
};

constexpr TFamily kFamilies[] = {
    {Operation::Add, Op::AddInt, Op::AddDtTime},
    {Operation::Subtract, Op::SubInt, Op::SubDtTime},
    {Operation::Multiply, Op::MulInt, Op::MulTimeLreal},
    {Operation::Divide, Op::DivReal, Op::DivTimeLreal},
    {Operation::RealMod, Op::ModReal, Op::ModLreal},
    {Operation::Power, Op::ExptReal, Op::ExptLreal},
    {Operation::Div, Op::DivInt, Op::DivDint},
    {Operation::Mod, Op::ModInt, Op::ModDint},
    {Operation::Shl, Op::ShlInt, Op::ShlDint},
    {Operation::Shr, Op::ShrInt, Op::ShrDint},
    {Operation::Rol, Op::RolInt, Op::RolDint},
    {Operation::Ror, Op::RorInt, Op::RorDint},
    {Operation::Negate, Op::NegInt, Op::NegTime},
    {Operation::Abs, Op::AbsInt, Op::AbsTime},
    {Operation::Sqrt, Op::SqrtReal, Op::SqrtLreal},
    {Operation::Ln, Op::LnReal, Op::LnLreal},
    {Operation::Log, Op::LogReal, Op::LogLreal},
    {Operation::Exp, Op::ExpReal, Op::ExpLreal},
    {Operation::Log2, Op::Log2Real, Op::Log2Lreal},
    {Operation::Sin, Op::SinReal, Op::SinLreal},
    {Operation::Cos, Op::CosReal, Op::CosLreal},
    {Operation::Tan, Op::TanReal, Op::TanLreal},
    {Operation::Asin, Op::AsinReal, Op::AsinLreal},
    {Operation::Acos, Op::AcosReal, Op::AcosLreal},
    {Operation::Atan, Op::AtanReal, Op::AtanLreal},
    {Operation::Round, Op::RoundReal, Op::RoundLreal},
    {Operation::Trunc, Op::TruncReal, Op::TruncLreal},
    {Operation::Frac, Op::FracReal, Op::FracLreal},
    {Operation::Not, Op::NotBool, Op::NotDint},
    {Operation::And, Op::AndBool, Op::AndDint},
    {Operation::Or, Op::OrBool, Op::OrDint},
    {Operation::Xor, Op::XorBool, Op::XorDint},
    {Operation::Compare, Op::CmpBool, Op::CmpDt},
    {Operation::TestEq, Op::TestEq, Op::TestEq},
    {Operation::TestNe, Op::TestNe, Op::TestNe},
    {Operation::TestLt, Op::TestLt, Op::TestLt},
    {Operation::TestLe, Op::TestLe, Op::TestLe},
    {Operation::TestGt, Op::TestGt, Op::TestGt},
    {Operation::TestGe, Op::TestGe, Op::TestGe},
};

struct TConversion {
    Op opcode;
    IecTypeNo target;
    Operation operation = Operation::Convert;
};

constexpr TConversion kConversions[] = {
    {Op::BoolToInt, kIntType},
    {Op::BoolToDint, kDintType},
    {Op::BoolToReal, kRealType},
    {Op::BoolToLreal, kLrealType},
    {Op::IntToBool, kBoolType},
    {Op::IntToDint, kDintType},
    {Op::IntToReal, kRealType},
    {Op::IntToLreal, kLrealType},
    {Op::DintToBool, kBoolType},
    {Op::DintToInt, kIntType},
    {Op::DintToReal, kRealType},
    {Op::DintToLreal, kLrealType},
    {Op::RealToBool, kBoolType},
    {Op::RealToInt, kIntType},
    {Op::RealToDint, kDintType},
    {Op::RealToLreal, kLrealType},
    {Op::LrealToBool, kBoolType},
    {Op::LrealToInt, kIntType},
    {Op::LrealToDint, kDintType},
    {Op::LrealToReal, kRealType},
    {Op::LrealToTime, kTimeType},
    {Op::LrealToDt, kDateTimeType},
    {Op::TimeToLreal, kLrealType},
    {Op::DtToLreal, kLrealType},
    {Op::RealTruncInt, kIntType, Operation::TruncConvert},
    {Op::RealTruncDint, kDintType, Operation::TruncConvert},
    {Op::LrealTruncInt, kIntType, Operation::TruncConvert},
    {Op::LrealTruncDint, kDintType, Operation::TruncConvert},
};

struct TOpcodeName {
    int number;
    std::string_view name;
};

// What the machine spells otherwise, and the numbers that it does not execute: heads of families, and reserves.
constexpr TOpcodeName kOwnNames[] = {
    {20, "RGET"},
    {21, "RPUT"},
    {22, "RCOPY"},
    {23, "RCOPY_ABS"},
    {25, "SGET"},
    {26, "SPUT"},
    {27, "SCOPY"},
    {28, "SCOPY_ABS"},
    {30, "ADD"},
    {37, "ADD_UINT"},
    {38, "ADD_UDINT"},
    {40, "SUB"},
    {50, "MUL"},
    {60, "DIV"},
    {70, "MOD"},
    {80, "EXPT"},
    {90, "NEG"},
    {100, "ABS"},
    {110, "STD_FN"},
    {140, "SHIFT"},
    {150, "NOT"},
    {155, "AND"},
    {160, "OR"},
    {165, "XOR"},
    {170, "CMP"},
    {171, "CMP_BOOL"},
    {172, "CMP_INT"},
    {173, "CMP_DINT"},
    {174, "CMP_REAL"},
    {175, "CMP_LREAL"},
    {176, "CMP_TIME"},
    {177, "CMP_DT"},
    {178, "CMP_S"},
    {180, "TEST"},
    {197, "IF_TRUE"},
    {198, "IF_FALSE"},
    {200, "DS"},
    {240, "CAST"},
    {245, "BOOL_TO_TIME"},
    {246, "BOOL_TO_STRING"},
    {251, "INT_TO_TIME"},
    {252, "INT_TO_STRING"},
    {257, "DINT_TO_TIME"},
    {258, "DINT_TO_STRING"},
    {265, "REAL_TO_TIME"},
    {266, "REAL_TO_STRING"},
    {275, "LREAL_TO_STRING"},
    {276, "TIME_TO_BOOL"},
    {278, "TIME_TO_STRING"},
    {279, "DT_TO_BOOL"},
    {281, "DT_TO_STRING"},
    {282, "STRING_TO_BOOL"},
    {283, "STRING_TO_INT"},
    {284, "STRING_TO_DINT"},
    {285, "STRING_TO_REAL"},
    {286, "STRING_TO_LREAL"},
    {287, "STRING_TO_TIME"},
    {288, "STRING_TO_DT"},
};

constexpr std::array kByWidth{kIntType, kDintType, kRealType, kLrealType};

Form FormOf(Op opcode) {
    return VmGetOpcodeInfo(opcode).form;
}

TCommandSelection Describe(Op opcode) {
    const VmOpcodeInfo& info = VmGetOpcodeInfo(opcode);
    const auto first = static_cast<IecTypeNo>(info.type1);
    const auto second = static_cast<IecTypeNo>(info.type2);
    switch (info.form) {
        case Form::Test: return {.opcode = opcode, .dstType = kBoolType};
        case Form::Compare: return {.opcode = opcode, .src1Type = first, .src2Type = second};
        case Form::Unary: return {.opcode = opcode, .dstType = first, .src1Type = first};
        default: return {opcode, false, opcode == Op::SubDt ? kTimeType : first, first, second};
    }
}

std::optional<TCommandSelection> FindExact(const TFamily& family, IecTypeNo first, IecTypeNo second) {
    for (int number = Underlying(family.first); number <= Underlying(family.last); ++number) {
        const TCommandSelection candidate = Describe(static_cast<Op>(number));
        if (candidate.src1Type == first && candidate.src2Type == second) return candidate;
    }
    return std::nullopt;
}

// Integers are computed as LREAL by an operation that has only real forms.
IecTypeNo CommonNumericType(const TFamily& family, IecTypeNo first, IecTypeNo second) {
    const IecTypeNo wider = *std::max(std::ranges::find(kByWidth, first), std::ranges::find(kByWidth, second));
    const bool onlyReals = Describe(family.first).src1Type == kRealType;
    return onlyReals && IsIntegerTypeNo(wider) ? kLrealType : wider;
}

std::optional<TCommandSelection> SelectBinary(const TFamily& family, IecTypeNo first, IecTypeNo second) {
    if (family.operation >= Operation::Shl && family.operation <= Operation::Ror) {
        return IsIntegerTypeNo(second) ? FindExact(family, first, first) : std::nullopt;
    }
    if (IsNumericTypeNo(first) && IsNumericTypeNo(second)) first = second = CommonNumericType(family, first, second);
    std::optional<TCommandSelection> found = FindExact(family, first, second);
    if (found || (family.operation != Operation::Add && family.operation != Operation::Multiply)) return found;
    found = FindExact(family, second, first);
    if (found) found->swap = true;
    return found;
}

std::optional<TCommandSelection> SelectConversion(Operation operation, IecTypeNo source, IecTypeNo target) {
    for (const TConversion& conversion : kConversions) {
        if (conversion.operation != operation || conversion.target != target) continue;
        if (Describe(conversion.opcode).src1Type != source) continue;
        return TCommandSelection{.opcode = conversion.opcode, .dstType = target, .src1Type = source};
    }
    return std::nullopt;
}

}  // namespace

std::optional<TCommandSelection> SelectCommand(IecOperation operation, IecTypeNo first, IecTypeNo second,
                                               TTypeClass firstClass, TTypeClass secondClass) {
    first = ResolveEnumTypeNo(firstClass, ResolveOperandType(firstClass, first));
    if (second != kNoType) second = ResolveEnumTypeNo(secondClass, ResolveOperandType(secondClass, second));
    if (!IsValueType(first)) return std::nullopt;

    const auto family = std::ranges::find(kFamilies, operation, &TFamily::operation);
    if (family == std::end(kFamilies)) return SelectConversion(operation, first, second);
    switch (FormOf(family->first)) {
        case Form::Test: return Describe(family->first);
        case Form::Unary:
            return FindExact(*family, IsNumericTypeNo(first) ? CommonNumericType(*family, first, first) : first,
                             kNoType);
        default: return SelectBinary(*family, first, second);
    }
}

std::optional<TCommandSelection> SelectCastCommand(IecTypeNo target, IecTypeNo source) {
    return SelectCommand(Operation::Convert, source, target);
}

std::optional<TIecValue> FoldConstantCast(VmOpcode opcode, const TIecValue& value) {
    if (std::ranges::find(kConversions, opcode, &TConversion::opcode) == std::end(kConversions)) {
        AddErrorMessage(Format("Internal Error. Unknown Constant Cast Type (%d)", opcode));
        return std::nullopt;
    }
    TIecValue result{};
    VmEvaluate(opcode, value, {}, result);
    return result;
}

IecOperation TokenToTestOperation(int tokenCode) {
    switch (tokenCode) {
        case T_EQ: return Operation::TestEq;
        case T_NE: return Operation::TestNe;
        case T_LT: return Operation::TestLt;
        case T_LE: return Operation::TestLe;
        case T_GT: return Operation::TestGt;
        case T_GE: return Operation::TestGe;
        default: return Operation::None;
    }
}

VmOpcode CmpOpcodeForType(IecTypeNo typeNo) {
    return SelectCommand(Operation::Compare, typeNo, typeNo).value_or(TCommandSelection{}).opcode;
}

VmOpcode TimerOpcodeOf(std::int32_t hostFunctionId) {
    switch (VmHostFunctionId{hostFunctionId}) {
        case VmHostFunctionId::TimerStart: return Op::TimerStart;
        case VmHostFunctionId::TimerStop: return Op::TimerStop;
        case VmHostFunctionId::TimerStarted: return Op::TimerStarted;
        case VmHostFunctionId::TimerValue: return Op::TimerValue;
        default: return Op::Nop;
    }
}

std::string GetOpcodeName(VmOpcode opcode) {
    const auto own = std::ranges::find(kOwnNames, Underlying(opcode), &TOpcodeName::number);
    if (own != std::end(kOwnNames)) return std::string{own->name};
    const std::string_view mnemonic = VmGetOpcodeInfo(opcode).mnemonic;
    return mnemonic.empty() ? std::to_string(Underlying(opcode)) : ToUpperAscii(mnemonic);
}

bool IsExpressionCommand(VmOpcode opcode) {
    const Form form = FormOf(opcode);
    return form == Form::Binary || form == Form::Unary;
}

bool IsValueCommand(VmOpcode opcode) {
    return opcode == Op::Mov || IsExpressionCommand(opcode);
}

bool IsCmpCommand(VmOpcode opcode) {
    return FormOf(opcode) == Form::Compare;
}

bool IsTestCommand(VmOpcode opcode) {
    return FormOf(opcode) == Form::Test;
}

bool IsJumpCommand(VmOpcode opcode) {
    return opcode >= Op::Jmp && opcode <= Op::JmpGe;
}

bool IsIfCommand(VmOpcode opcode) {
    return opcode == Op::IfEq || opcode == Op::IfNe;
}

bool IsTimerCommand(VmOpcode opcode) {
    return FormOf(opcode) == Form::Timer;
}

}  // namespace velmora
