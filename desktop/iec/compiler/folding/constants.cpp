#include "desktop/iec/compiler/folding/constants.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/iec/compiler/commands/instruction_set.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "runtime/plcvm/lib/interpreter/evaluate.h"

namespace velmora {
namespace {

using Operation = IecOperation;

// The messages name the argument when `input`, counted from 1, is given.
TIecValue ValueAs(IecTypeNo typeNo, const TSyntaxNode& constant, int input = 0) {
    if (ValueTypeOf(constant) == typeNo) return constant.value;
    const auto fail = [&](std::string_view text) {
        FailFolding(input > 0 ? Format("%s для входа %d"_cp, text, input) : std::string{text}, constant);
    };
    const auto cast = SelectCastCommand(typeNo, ValueTypeOf(constant));
    if (!cast) fail("Не удается получить параметры преобразования типов"_cp);
    const auto value = FoldConstantCast(cast->opcode, constant.value);
    if (!value) fail("Не удается выполнить преобразование типов"_cp);
    return *value;
}

double NumberOf(const TIecValue& value, IecTypeNo typeNo) {
    switch (typeNo) {
        case kBoolType: return value.Get<bool>();
        case kIntType: return value.Get<std::int16_t>();
        case kDintType: return value.Get<std::int32_t>();
        case kRealType: return value.Get<float>();
        default: return value.Get<double>();
    }
}

bool SameIndex(const TNodePtr& a, const TNodePtr& b) {
    if (IsConstant(*a) && IsConstant(*b)) return IntegerOf(*a) == IntegerOf(*b);
    return SameVariableRef(*a, *b);
}

std::string_view NameOf(Operation operation) {
    switch (operation) {
        case Operation::Add: return "ADD";
        case Operation::Subtract: return "SUB";
        case Operation::Multiply: return "MUL";
        case Operation::Divide:
        case Operation::Div: return "DIV";
        case Operation::RealMod:
        case Operation::Mod: return "MOD";
        case Operation::And: return "AND";
        case Operation::Or: return "OR";
        case Operation::Xor: return "XOR";
        case Operation::Shl:
        case Operation::Shr:
        case Operation::Rol:
        case Operation::Ror: return "битового сдвига"_cp;
        default: return "операции над константами"_cp;
    }
}

TCommandSelection Select(Operation operation, IecTypeNo first, IecTypeNo second, const TSyntaxNode& at) {
    const auto selection = SelectCommand(operation, first, second);
    if (!selection) FailFolding(Format("Не удается получить параметры %s"_cp, NameOf(operation)), at);
    return *selection;
}

// Empty for an argument that the function takes.
std::string_view DomainFault(Operation function, double x) {
    const auto unless = [](bool fits, std::string_view text) { return fits ? std::string_view{} : text; };
    switch (function) {
        case Operation::Sqrt: return unless(x >= 0, "Аргумент функции SQRT должен быть неотрицательным"_cp);
        case Operation::Ln:
        case Operation::Log:
        case Operation::Log2: return unless(x > 0, "Аргумент логарифмической функции должен быть больше нуля"_cp);
        case Operation::Asin:
            return unless(std::abs(x) <= 1, "Аргумент функции ArcSin должен лежать в диапазоне от -1 до 1"_cp);
        case Operation::Acos:
            return unless(std::abs(x) <= 1, "Аргумент функции ArcCos должен лежать в диапазоне от -1 до 1"_cp);
        default: return {};
    }
}

bool OverflowsDivision(VmOpcode opcode, const TIecValue& dividend, const TIecValue& divisor) {
    return (opcode == VmOpcode::DivDint || opcode == VmOpcode::ModDint) &&
           dividend.Get<std::int32_t>() == std::numeric_limits<std::int32_t>::min() &&
           divisor.Get<std::int32_t>() == -1;
}

TNodePtr Execute(const TCommandSelection& command, const TIecValue& src1, const TIecValue& src2,
                 const TSyntaxNode& at) {
    if (OverflowsDivision(command.opcode, src1, src2)) FailFolding("Переполнение при целочисленном делении"_cp, at);
    TIecValue result{};
    VmEvaluate(command.opcode, src1, src2, result);
    const double number = NumberOf(result, command.dstType);
    if (std::isnan(number)) FailFolding("Недопустимая операция с плавающей точкой"_cp, at);
    if (std::isinf(number)) FailFolding("Переполнение в операции с плавающей точкой"_cp, at);
    return NewConstNode(command.dstType, result, at.source);
}

bool Holds(Operation test, VmComparison outcome) {
    switch (outcome) {
        case VmComparison::Equal: return HoldsForEqual(test);
        case VmComparison::Less:
            return test == Operation::TestNe || test == Operation::TestLt || test == Operation::TestLe;
        default: return test == Operation::TestNe || test == Operation::TestGt || test == Operation::TestGe;
    }
}

}  // namespace

void FailFolding(std::string_view text, const TSyntaxNode& at) {
    AddErrorAtNode(text, at);
    throw EFoldingFailed{};
}

bool IsConstant(const TSyntaxNode& node) {
    return node.Is(TNodeClass::Const);
}

bool IsZeroConstant(const TSyntaxNode& node) {
    return IsConstant(node) && IsZeroValue(node.value, ValueTypeOf(node));
}

bool IsOneConstant(const TSyntaxNode& node) {
    return IsConstant(node) && IsOneValue(node.value, ValueTypeOf(node));
}

bool IsAllOnesConstant(const TSyntaxNode& node) {
    return IsConstant(node) && IsAllBitsSetValue(node.value, ValueTypeOf(node));
}

bool IsIntegerVariable(const TSyntaxNode& node) {
    return node.Is(TNodeClass::Var) && IsIntegerType(node.typeNo, node.typeClass);
}

bool IsIntegerOrBoolVariable(const TSyntaxNode& node) {
    return IsIntegerVariable(node) || (node.Is(TNodeClass::Var) && node.typeNo == kBoolType);
}

bool SameVariableRef(const TSyntaxNode& a, const TSyntaxNode& b) {
    return a.Is(TNodeClass::Var) && b.Is(TNodeClass::Var) && a.var.segment == b.var.segment &&
           a.var.index == b.var.index && std::ranges::equal(a.var.indexes, b.var.indexes, SameIndex);
}

std::int32_t IntegerOf(const TSyntaxNode& constant) {
    return ValueAs(kDintType, constant).Get<std::int32_t>();
}

IecTypeNo ValueTypeOf(const TSyntaxNode& node) {
    return ResolveEnumTypeNo(node.typeClass, ResolveOperandType(node.typeClass, node.typeNo));
}

void ConvertConstNode(IecTypeNo typeNo, TNodePtr& constant, int input) {
    if (constant->typeNo != typeNo) {
        constant = NewConstNode(typeNo, ValueAs(typeNo, *constant, input), constant->source);
    }
}

TNodePtr ConstantFor(const TSyntaxNode& node, const TIecValue& value) {
    return NewConstNode(node.typeNo, value, node.source);
}

TNodePtr ZeroFor(const TSyntaxNode& node) {
    return ConstantFor(node, {});
}

TNodePtr OperandFor(const TSyntaxNode& node, TNodePtr& operand) {
    if (IsConstant(*operand)) return ConstantFor(node, ValueAs(node.typeNo, *operand));
    return operand->typeNo == node.typeNo ? std::move(operand) : nullptr;
}

TNodePtr EvaluateUnary(IecOperation operation, const TSyntaxNode& operand, const TSyntaxNode& at) {
    const IecTypeNo typeNo = ValueTypeOf(operand);
    if (operation == Operation::Negate && !HasUnaryMinus(typeNo)) {
        FailFolding(Format("Тип данных %s не может иметь знака"_cp, IecTypeName(typeNo)), operand);
    }
    const std::string_view fault = DomainFault(operation, NumberOf(operand.value, typeNo));
    if (!fault.empty()) FailFolding(fault, at);
    const TCommandSelection command = Select(operation, typeNo, kNoType, at);
    return Execute(command, ValueAs(command.src1Type, operand), {}, at);
}

TNodePtr EvaluateBinary(IecOperation operation, const TSyntaxNode& first, const TSyntaxNode& second,
                        const TSyntaxNode& at) {
    const TCommandSelection command = Select(operation, ValueTypeOf(first), ValueTypeOf(second), at);
    const TIecValue src1 = ValueAs(command.src1Type, command.swap ? second : first);
    const TIecValue src2 = ValueAs(command.src2Type, command.swap ? first : second);
    return Execute(command, src1, src2, at);
}

bool EvaluateTest(IecOperation test, const TSyntaxNode& first, const TSyntaxNode& second, const TSyntaxNode& at) {
    const auto command = SelectCommand(Operation::Compare, ValueTypeOf(first), ValueTypeOf(second));
    if (!command) FailFolding("Несовместимые типы для сравнения"_cp, at);
    const IecTypeNo common = command->src1Type;
    return Holds(test, VmEvaluateComparison(command->opcode, ValueAs(common, first), ValueAs(common, second)).value());
}

bool HoldsForEqual(IecOperation test) {
    return test == Operation::TestEq || test == Operation::TestLe || test == Operation::TestGe;
}

}  // namespace velmora
