#include "desktop/iec/compiler/codegen/code_writer.h"

#include "desktop/iec/compiler/commands/instruction_set.h"
#include "platform/base/format.h"

namespace velmora {

void FailGeneration(std::string_view text) {
    AddErrorMessage(text);
    throw EGenerationFailed{};
}

void FailGenerationAt(std::string_view text, const TSyntaxNode& node) {
    AddErrorAtNode(text, node);
    throw EGenerationFailed{};
}

void TCodeWriter::Emit(TCommand command, std::int32_t label) {
    command.label = label;
    command.sourcePos = sourcePos_;
    scope.unit.code.push_back(command);
}

TOperand TCodeWriter::OwnVar(int index, IecTypeNo typeNo) const {
    return MakeVarOperand(scope.OwnSelector(), index, typeNo);
}

TOperand TCodeWriter::Temp(int temp, IecTypeNo typeNo, const TSyntaxNode& at) const {
    if (temp >= kFirstUnitVar) {
        FailGenerationAt(
            Format("Слишком сложная конструкция: не хватает временных переменных (%d)"_cp, kTemporaryCount), at);
    }
    return OwnVar(temp, typeNo);
}

int TCodeWriter::TempAfter(const TOperand& value, int temp) const {
    return temp < kFirstUnitVar && SameOperand(value, OwnVar(temp)) ? temp + 1 : temp;
}

IecTypeNo TCodeWriter::MachineType(IecTypeNo typeNo) const {
    if (IsValueType(typeNo)) return typeNo;
    if (typeNo == kAnyEnumType || typeNo == kAnySubrangeType) return kDintType;
    const TCompileType* const type = scope.Types().FindType(typeNo);
    if (type == nullptr) return typeNo;
    return type->typeClass == tcEnum || type->typeClass == tcSubrange ? kDintType : type->typeNo;
}

TOperand TCodeWriter::Convert(const TOperand& value, IecTypeNo target, int temp, const TSyntaxNode& at) {
    const IecTypeNo from = MachineType(value.typeNo);
    const IecTypeNo to = MachineType(target);
    if (from == to) return value.As(to);

    const std::optional<TCommandSelection> cast = SelectCastCommand(to, from);
    if (!cast) FailGenerationAt(Format("Internal Error. Invalid type cast from %d to %d", value.typeNo, target), at);
    if (value.IsConst()) return MakeConstOperand(FoldConstantCast(cast->opcode, value.value).value(), to);
    const TOperand result = Temp(temp, to, at);
    Emit(NewCommand(cast->opcode, result, value.As(from)));
    return result;
}

TOperand TCodeWriter::MoveToTemp(const TOperand& value, int temp, const TSyntaxNode& at) {
    const TOperand result = Temp(temp, value.typeNo, at);
    if (!SameOperand(value, result)) Emit(NewMov(result, value));
    return result;
}

}  // namespace velmora
