#include "desktop/iec/compiler/codegen/expressions.h"

#include <algorithm>

#include "desktop/iec/compiler/codegen/calls.h"
#include "desktop/iec/compiler/commands/instruction_set.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

// A subrange is DINT from here on; an enumeration keeps its number, by which listings name its values.
IecTypeNo OperandType(const TSyntaxNode& node) {
    return ResolveOperandType(node.typeClass, node.typeNo);
}

bool IsScalar(TVarShape shape) {
    return shape == TVarShape::Plain || shape == TVarShape::Subrange || shape == TVarShape::Enum;
}

TCommandSelection Select(const TCodeWriter& out, IecOperation operation, const TOperand& first, const TOperand& second,
                         const TSyntaxNode& at) {
    if (first.IsArray()) FailGenerationAt("Internal Error. Src1 of command is non complex type var", at);
    if (second.IsArray()) FailGenerationAt("Internal Error. Src2 of command is non complex type var", at);
    const auto selection = SelectCommand(operation, out.MachineType(first.typeNo), out.MachineType(second.typeNo));
    if (!selection) throw EGenerationFailed{};
    return *selection;
}

// Each operand is converted where it lies, or else in a temporary that the other does not occupy.
void ConvertPair(TCodeWriter& out, const TCommandSelection& selection, TOperand& first, TOperand& second, int temp,
                 const TSyntaxNode& at) {
    const auto occupies = [&](const TOperand& operand, int index) { return out.TempAfter(operand, index) != index; };
    const bool crossed = occupies(second, temp) || occupies(first, temp + 1);
    first = out.Convert(first, selection.src1Type, crossed ? temp + 1 : temp, at);
    second = out.Convert(second, selection.src2Type, crossed ? temp : temp + 1, at);
}

TOperand GenerateOperation(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const IecOperation operation = TokenToOperation(node.code);
    if (node.left == nullptr) return EmitUnary(out, operation, EvalOperand(out, *node.right, temp), temp, node);

    const TOperand left = EvalOperand(out, *node.left, temp);
    const TOperand right = EvalOperand(out, *node.right, out.TempAfter(left, temp));
    const bool compares = operation == IecOperation::Compare;
    return EmitBinary(out, compares ? TokenToTestOperation(node.code) : operation, left, right, temp, node);
}

TOperand EvalVariable(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    if (node.IsElement()) return EmitArrayRead(out, node, EmitElementOffset(out, node, node.var.indexes, temp), temp);
    if (node.var.shape == TVarShape::Array) return MakeArrayOperand(node.value).As(node.typeNo);
    if (!IsScalar(node.var.shape) || node.typeClass == tcBlock) {
        FailGenerationAt(Format("Internal Error. Invalid ASSIGN source variable %s", node.source.token), node);
    }
    return VariableOperand(node);
}

TOperand EvalIndex(TCodeWriter& out, const TSyntaxNode& array, const TSyntaxNode& index, int temp) {
    const TOperand value = EvalOperand(out, index, temp);
    if (!IsIntegerTypeNo(out.MachineType(value.typeNo))) {
        FailGenerationAt("Индекс элемента массива должен иметь тип INT или DINT"_cp, array);
    }
    return out.Convert(value, kDintType, temp, array);
}

TOperand ConstElementOffset(TCodeWriter& out, const TSyntaxNode& array, std::span<const TNodePtr> indexes) {
    constexpr std::string_view kAxes = "XYZ";
    std::int64_t offset = 0;
    bool inside = true;
    for (std::size_t axis = 0; axis < indexes.size(); ++axis) {
        const TDimPair dim = array.var.dims.dims[axis];
        const std::int32_t index = EvalIndex(out, array, *indexes[axis], kFirstTemporary).Number();
        const std::int64_t position = std::int64_t{index} - dim.low;
        if (position < 0 || position >= dim.count) {
            AddErrorAtNode(Format("Указан недопустимый индекс элемента массива по размерности %s (%d)"_cp,
                                  kAxes.substr(axis, 1), index),
                           array);
            inside = false;
        }
        if (inside) offset = offset * dim.count + position;
    }
    if (!inside) throw EGenerationFailed{};
    return MakeDintOperand(static_cast<std::int32_t>(offset));
}

TOperand ComputedElementOffset(TCodeWriter& out, const TSyntaxNode& array, std::span<const TNodePtr> indexes,
                               int temp) {
    TOperand offset;
    for (std::size_t axis = 0; axis < indexes.size(); ++axis) {
        const TDimPair dim = array.var.dims.dims[axis];
        const int own = axis == 0 ? temp : temp + 1;
        TOperand position = EvalIndex(out, array, *indexes[axis], own);
        if (dim.low != 0) {
            position = EmitBinary(out, IecOperation::Subtract, position, MakeDintOperand(dim.low), own, array);
        }
        if (axis == 0) {
            offset = out.MoveToTemp(position, temp, array);
            continue;
        }
        out.Emit(NewCommand(VmOpcode::MulDint, offset, offset, MakeDintOperand(dim.count)));
        out.Emit(NewCommand(VmOpcode::AddDint, offset, offset, position));
    }
    return offset;
}

bool HoldsArray(const TCodeWriter& out, const TOperand& value) {
    if (IsValueType(value.typeNo)) return false;
    const TCompileType* const type = out.scope.Types().FindType(value.typeNo);
    return value.typeNo == kAnyArrayType || (type != nullptr && type->typeClass == tcArray);
}

void StoreVariable(TCodeWriter& out, const TSyntaxNode& target, const TOperand& value, int freeTemp) {
    if (target.var.shape == TVarShape::Array) {
        if (!HoldsArray(out, value)) {
            FailGenerationAt(Format("Internal Error. Invalid ASSIGN source %s", target.source.token), target);
        }
        return out.Emit(NewAcopy(MakeArrayOperand(target.value), value));
    }
    if (HoldsArray(out, value)) FailGeneration("Internal Error. ASSIGN destination must be ARRAY");
    if (target.IsElement()) {
        const TOperand element = PrepareElementValue(out, target, value, freeTemp);
        const TOperand offset = EmitElementOffset(out, target, target.var.indexes, out.TempAfter(element, freeTemp));
        return out.Emit(NewAput(MakeArrayOperand(target.value), offset, element));
    }
    if (!IsScalar(target.var.shape) || target.typeClass == tcBlock) {
        FailGeneration("Internal Error. ASSIGN Destination must be VAR");
    }
    const TOperand variable = VariableOperand(target);
    out.Emit(NewMov(variable, out.Convert(value, variable.typeNo, freeTemp, target).As(variable.typeNo)));
}

}  // namespace

TOperand EvalOperand(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    switch (node.nodeClass) {
        case TNodeClass::Const: return MakeConstOperand(node.value, OperandType(node));
        case TNodeClass::Var: return EvalVariable(out, node, temp);
        case TNodeClass::Operation: return GenerateOperation(out, node, temp);
        case TNodeClass::Unit:
            if (node.call.callee->UnitClass() != ucFunction) throw EGenerationFailed{};
            return GenerateUnitCall(out, node, temp);
        default: FailGenerationAt("Internal Error. Invalid SRC Node in ASSIGN construction", node);
    }
}

TOperand EvalOperandAs(TCodeWriter& out, const TSyntaxNode& node, IecTypeNo typeNo, int temp) {
    return out.Convert(EvalOperand(out, node, temp), typeNo, temp, node);
}

TOperand VariableOperand(const TSyntaxNode& node) {
    return MakeVarOperand(node.var.segment, node.var.index, OperandType(node));
}

TOperand EmitUnary(TCodeWriter& out, IecOperation operation, const TOperand& operand, int temp, const TSyntaxNode& at) {
    const TCommandSelection selection = Select(out, operation, operand, {}, at);
    const TOperand source = out.Convert(operand, selection.src1Type, temp, at);
    const TOperand result = out.Temp(temp, selection.dstType, at);
    out.Emit(NewCommand(selection.opcode, result, source));
    return result;
}

TOperand EmitBinary(TCodeWriter& out, IecOperation operation, TOperand left, TOperand right, int temp,
                    const TSyntaxNode& at) {
    const bool compares = operation >= IecOperation::TestEq && operation <= IecOperation::TestGe;
    TCommandSelection selection = Select(out, compares ? IecOperation::Compare : operation, left, right, at);
    if (selection.swap) std::swap(left, right);
    ConvertPair(out, selection, left, right, temp, at);
    if (compares) {
        out.Emit(NewCmp(left, right));
        selection = SelectCommand(operation, kBoolType).value();
        left = right = {};
    }
    const TOperand result = out.Temp(temp, selection.dstType, at);
    out.Emit(NewCommand(selection.opcode, result, left, right));
    return result;
}

TOperand EmitElementOffset(TCodeWriter& out, const TSyntaxNode& array, std::span<const TNodePtr> indexes, int temp) {
    const std::size_t dimensions = array.var.dims.UsedDims().size();
    if (array.var.declTypeNo == kNoType || dimensions == 0 || indexes.size() < dimensions) {
        FailGenerationAt(Format("Не удается получить описание массива %s"_cp, array.source.token), array);
    }
    indexes = indexes.first(dimensions);
    const bool constant =
        std::ranges::all_of(indexes, [](const TNodePtr& index) { return index->Is(TNodeClass::Const); });
    return constant ? ConstElementOffset(out, array, indexes) : ComputedElementOffset(out, array, indexes, temp);
}

TOperand EmitArrayRead(TCodeWriter& out, const TSyntaxNode& array, const TOperand& offset, int temp) {
    const TOperand result = out.Temp(temp, array.var.elemTypeNo, array);
    out.Emit(NewAget(result, MakeArrayOperand(array.value), offset));
    return result;
}

TOperand PrepareElementValue(TCodeWriter& out, const TSyntaxNode& array, const TOperand& value, int temp) {
    const TOperand converted = out.Convert(value, array.var.elemTypeNo, temp, array);
    return converted.IsConst() ? out.MoveToTemp(converted, temp, array) : converted;
}

void EmitStore(TCodeWriter& out, const TSyntaxNode& target, const TOperand& value, int freeTemp) {
    if (target.Is(TNodeClass::Var)) return StoreVariable(out, target, value, freeTemp);
    if (!target.Is(TNodeClass::OutList)) {
        FailGenerationAt(Format("Неизвестный тип приемника данных (%d)"_cp, target.nodeClass), target);
    }
    for (const TNodePtr& item : target.body) EmitStore(out, *item, value, freeTemp);
}

void GenerateAssign(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const TOperand value = EvalOperand(out, *node.right, temp);
    EmitStore(out, *node.left, value, out.TempAfter(value, temp));
}

}  // namespace velmora
