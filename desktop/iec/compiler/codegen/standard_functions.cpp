#include "desktop/iec/compiler/codegen/standard_functions.h"

#include "desktop/iec/compiler/codegen/calls.h"
#include "desktop/iec/compiler/codegen/expressions.h"
#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/compiler/commands/std_functions.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using Kind = TStdFunctionKind;

// ASET takes the array, three indexes and then the value.
constexpr int kAsetValueInput = 1 + kMaxDimCount;

class TInlineCall {
public:
    TInlineCall(TCodeWriter& out, const TSyntaxNode& node, int temp)
        : out_{out}, node_{node}, temp_{temp}, code_{GetStdFunctionCode(node.call.callee->UnitId())} {}

    TOperand Generate() {
        switch (code_.kind) {
            case Kind::Unary: return EmitUnary(out_, code_.operation, Input(0, temp_), temp_, node_);
            case Kind::Binary: return CombineInputs();
            case Kind::Conversion: return ConvertInput();
            case Kind::Comparison: return CompareInputs();
            case Kind::Routine: return CallRoutine();
            case Kind::ArrayRead: return EmitArrayRead(out_, Argument(0), ElementOffset(), temp_);
            case Kind::ArrayWrite: return ExchangeElement();
            case Kind::Move:
            case Kind::MoveOrdinal: return MoveValue();
            case Kind::MoveArray: return MoveArray();
            case Kind::MoveStruct: FailGenerationAt("Internal Error. MOVE for structures do not supported yet", node_);
            case Kind::LowBound: return MakeDintOperand(Bounds().low);
            case Kind::HighBound: return MakeDintOperand(Bounds().high);
            case Kind::Neighbour: return CallWithBounds();
            case Kind::Unknown: break;
        }
        FailGenerationAt(Format("Internal Error. Unknown standard function %s", Name()), node_);
    }

private:
    const std::string& Name() const { return node_.call.callee->UnitName(); }
    int InputCount() const { return static_cast<int>(node_.call.inArgs.size()); }
    const TSyntaxNode& Argument(int input) const { return *node_.call.inArgs.at(input); }
    TOperand Result() const { return out_.Temp(temp_, OutputType(out_, node_, 0), node_); }

    TOperand Input(int input, int temp) {
        return EvalOperandAs(out_, Argument(input), InputType(out_, node_, input), temp);
    }

    TOperand CombineInputs() {
        TOperand result = Input(0, temp_);
        for (int input = 1; input < InputCount(); ++input) {
            const TOperand next = Input(input, out_.TempAfter(result, temp_));
            result = EmitBinary(out_, code_.operation, result, next, temp_, node_);
        }
        return result;
    }

    TOperand ConvertInput() {
        const TOperand source = Input(0, temp_);
        const TOperand result = Result();
        const auto conversion = SelectCommand(code_.operation, source.typeNo, result.typeNo);
        if (!conversion) throw EGenerationFailed{};
        out_.Emit(NewCommand(conversion->opcode, result, source));
        return result;
    }

    // Each input is computed once, and waits above the result to be compared with the next.
    TOperand CompareInputs() {
        const VmOpcode test = SelectCommand(code_.operation, kBoolType).value().opcode;
        const TOperand result = Result();
        TOperand previous = Input(0, temp_);
        for (int input = 1; input < InputCount(); ++input) {
            const int spare = temp_ + 1;
            if (input > 1) previous = out_.MoveToTemp(previous, spare, node_);
            const TOperand next = Input(input, input > 1 ? spare + 1 : spare);
            out_.Emit(NewCmp(previous, next));
            const TOperand outcome = input > 1 ? out_.Temp(spare, kBoolType, node_) : result;
            out_.Emit(NewCommand(test, outcome));
            if (input > 1) out_.Emit(NewCommand(VmOpcode::AndBool, result, result, outcome));
            previous = next;
        }
        return result;
    }

    TOperand CallRoutine() {
        EmitLibraryCall(out_, node_, VmCallType::Standard, temp_);
        return Result();
    }

    TOperand ElementOffset() {
        ArrayArgument(node_, 0);
        return EmitElementOffset(out_, Argument(0), std::span{node_.call.inArgs}.subspan(1), temp_);
    }

    // Gives what the element held.
    TOperand ExchangeElement() {
        const TSyntaxNode& array = Argument(0);
        const TOperand offset = ElementOffset();
        const TOperand value = PrepareElementValue(out_, array, Input(kAsetValueInput, temp_ + 1), temp_ + 1);
        const TOperand previous = EmitArrayRead(out_, array, offset, temp_ + 2);
        out_.Emit(NewAput(MakeArrayOperand(array.value), offset, value));
        return previous;
    }

    const TCompileType& ArgumentType() const {
        const TCompileType* const type = out_.scope.Types().FindType(Argument(0).typeNo);
        if (type != nullptr) return *type;
        FailGenerationAt(
            Format("Для функции %s не удается получить описание типа данных для входного параметра"_cp, Name()), node_);
    }

    TOperand MoveValue() {
        ArgumentType();
        return Input(0, temp_);
    }

    // The stack turns the array's address into its number.
    TOperand MoveArray() {
        EmitPush(out_, ArrayArgument(node_, 0));
        out_.Emit(NewPopVars(Result(), 1));
        return Result();
    }

    VmArrayBounds Bounds() const {
        const TDataType& type = *ArgumentType().root;
        if (node_.call.callee->Inputs().GetItem(0).TypeNo() == kAnyEnumType) {
            if (type.AsEnum() != nullptr) return {.low = 0, .high = type.AsEnum()->GetEnumValueCount() - 1};
            FailGenerationAt(Format("На вход функции %s должно подаваться значение ENUM-типа"_cp, Name()), node_);
        }
        if (type.AsSubrange() != nullptr) return {.low = type.AsSubrange()->Min(), .high = type.AsSubrange()->Max()};
        FailGenerationAt(Format("На вход функции %s должно подаваться значение SUBRANGE-типа"_cp, Name()), node_);
    }

    TOperand CallWithBounds() {
        const VmArrayBounds bounds = Bounds();
        EmitPush(out_, Input(0, temp_));
        EmitPush(out_, MakeDintOperand(bounds.low));
        EmitPush(out_, MakeDintOperand(bounds.high));
        const VmCallKind kind = VmCallKind::Of(VmCallClass::Stack, VmCallType::Standard);
        out_.Emit(NewCall({.number = node_.call.callee->UnitId(), .kind = kind},
                          {.first = kFirstTemporary, .inputs = 3, .outputs = 1}));
        out_.Emit(NewPopVars(Result(), 1));
        return Result();
    }

    TCodeWriter& out_;
    const TSyntaxNode& node_;
    const int temp_;
    const TStdFunctionCode code_;
};

}  // namespace

void EmitStandardFunction(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const TOperand value = TInlineCall{out, node, temp}.Generate();
    out.MoveToTemp(out.Convert(value, OutputType(out, node, 0), temp, node), temp, node);
}

}  // namespace velmora
