#include "desktop/iec/compiler/codegen/calls.h"

#include <algorithm>
#include <limits>

#include "desktop/iec/compiler/codegen/expressions.h"
#include "desktop/iec/compiler/codegen/standard_functions.h"
#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/model/catalogue/catalogue.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

int OutputCount(const TSyntaxNode& call) {
    return call.call.callee->Outputs().GetCount();
}

std::string PushFailureText(const TSyntaxNode& call, int input) {
    return Format("Ошибка помещения входного параметра %d для %s в стек параметров"_cp, input + 1, call.source.token);
}

void PushInput(TCodeWriter& out, const TSyntaxNode& call, int input, int temp) {
    const TSyntaxNode& argument = *call.call.inArgs[input];
    switch (argument.nodeClass) {
        case TNodeClass::Unconnected: return out.Emit(NewPushEmpty(1));
        case TNodeClass::Const:
        case TNodeClass::Var:
        case TNodeClass::Operation:
        case TNodeClass::Unit: break;
        default:
            FailGenerationAt(
                Format("Internal Error. Unknown class for PUSH (%d), InParam %d", argument.nodeClass, input + 1), call);
    }
    const IecTypeNo formal = out.MachineType(InputType(out, call, input));
    if (!IsValueType(formal)) return EmitPush(out, ArrayArgument(call, input));

    const TOperand value = EvalOperand(out, argument, temp);
    if (!Attempt([&] { EmitPush(out, out.Convert(value, formal, temp, argument)); })) {
        FailGenerationAt(PushFailureText(call, input), call);
    }
}

// One temporary serves them all, since each is pushed before the next is computed.
void PushInputArgs(TCodeWriter& out, const TSyntaxNode& call, int temp) {
    bool ok = true;
    for (int input = 0; input < std::ssize(call.call.inArgs); ++input) {
        ok &= Attempt([&] { PushInput(out, call, input, temp); });
    }
    if (!ok) throw EGenerationFailed{};
}

void EmitCall(TCodeWriter& out, const TSyntaxNode& call, VmCallTarget target, int temp) {
    const auto inputs = static_cast<int>(call.call.inArgs.size());
    const int outputs = OutputCount(call);
    if (std::max(inputs, outputs) > std::numeric_limits<std::uint8_t>::max()) {
        FailGenerationAt(
            Format("Ошибка генерации кода вызова %s: %s"_cp, call.source.token, "слишком много параметров"_cp), call);
    }
    out.Emit(NewCall(target, {.first = kFirstTemporary,
                              .inputs = static_cast<std::uint8_t>(inputs),
                              .outputs = static_cast<std::uint8_t>(outputs)}));
    if (outputs > 0) out.Emit(NewPopVars(out.Temp(temp + outputs - 1, kNoType, call), outputs));
}

// Of a function or block that has code in the image.
void EmitUnitCall(TCodeWriter& out, const TSyntaxNode& node, VmCallClass callClass, int temp) {
    PushInputArgs(out, node, temp);
    const int callee = out.scope.RegisterCall(*node.call.callee, node.call.instanceName);
    if (callee < 0) FailGenerationAt(Format("Неизвестная единица исполнения: %s"_cp, node.source.token), node);
    out.Emit(NewSetDs(kVmGlobalSegment, callee));
    EmitCall(out, node, {.number = callee, .kind = VmCallKind::Of(callClass, VmCallType::Function)}, temp);
}

void EmitTimerCommand(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const VmOpcode opcode = TimerOpcodeOf(node.call.callee->UnitId());
    if (opcode == VmOpcode::Nop) {
        FailGenerationAt(Format("Неизвестная функция управления таймером: %s"_cp, node.source.token), node);
    }
    const TSyntaxNode& timer = *node.call.inArgs.at(0);
    const TOperand result = out.Temp(temp, kNoType, node);
    if (!timer.IsElement()) return out.Emit(NewCommand(opcode, result, VariableOperand(timer)));
    const TOperand offset = EmitElementOffset(out, timer, timer.var.indexes, temp);
    out.Emit(NewCommand(opcode, result, MakeArrayOperand(timer.value), offset));
}

// Leaves the outputs in the temporaries from `temp` on.
void EmitFunction(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const TCustomUnitTemplate& callee = *node.call.callee;
    switch (callee.UnitKind()) {
        case ukStd: return EmitStandardFunction(out, node, temp);
        case ukVelLib:
            if (IsTimerFnId(callee.UnitId())) return EmitTimerCommand(out, node, temp);
            return EmitLibraryCall(out, node, VmCallType::Host, temp);
        case ukExtLib: FailGeneration("Internal Error. External Function do not supported yet");
        default: return EmitUnitCall(out, node, VmCallClass::Stack, temp);
    }
}

void NegateOutputs(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const int count = std::min(OutputCount(node), std::numeric_limits<std::uint32_t>::digits);
    for (int output = 0; output < count; ++output) {
        if ((node.call.outPinMask >> output & 1) == 0) continue;
        const auto negation = SelectCommand(IecOperation::Not, OutputType(out, node, output));
        if (!negation) continue;
        const TOperand value = out.Temp(temp + output, negation->dstType, node);
        out.Emit(NewCommand(negation->opcode, value, value));
    }
}

void StoreOutput(TCodeWriter& out, const TSyntaxNode& node, int output, int temp) {
    const TSyntaxNode& target = *node.call.outArgs[output];
    if (target.Is(TNodeClass::ResultOut) || target.Is(TNodeClass::Unconnected)) return;
    if (!target.Is(TNodeClass::Var) && !target.Is(TNodeClass::OutList)) {
        FailGenerationAt(
            Format("Internal Error. Unknown class for OUT_PARAM (%d), OutParam %d", target.nodeClass, output + 1),
            node);
    }
    const TOperand value = out.Temp(temp + output, OutputType(out, node, output), node);
    if (!Attempt([&] { EmitStore(out, target, value, temp + OutputCount(node)); })) {
        FailGenerationAt(Format("Ошибка получения выходного параметра %d для %s"_cp, output + 1, node.source.token),
                         node);
    }
}

}  // namespace

TOperand GenerateUnitCall(TCodeWriter& out, const TSyntaxNode& node, int temp) {
    const TUnitClass unitClass = node.call.callee->UnitClass();
    if (unitClass == ucFunction) {
        EmitFunction(out, node, temp);
    } else if (unitClass == ucBlock) {
        EmitUnitCall(out, node, VmCallClass::Segment, temp);
    } else {
        throw EGenerationFailed{};
    }

    NegateOutputs(out, node, temp);
    const bool keepsResult = unitClass == ucFunction && !node.call.resultAsOutput;
    for (int output = keepsResult ? 1 : 0; output < std::ssize(node.call.outArgs); ++output) {
        StoreOutput(out, node, output, temp);
    }
    return unitClass == ucFunction && OutputCount(node) > 0 ? out.Temp(temp, OutputType(out, node, 0), node)
                                                            : TOperand{};
}

void EmitLibraryCall(TCodeWriter& out, const TSyntaxNode& node, VmCallType library, int temp) {
    PushInputArgs(out, node, temp);
    EmitCall(out, node, {.number = node.call.callee->UnitId(), .kind = VmCallKind::Of(VmCallClass::Stack, library)},
             temp);
}

void EmitPush(TCodeWriter& out, const TOperand& value) {
    out.Emit(value.IsConst() ? NewPushConst(value, value.typeNo) : NewPushVars(value, 1));
}

// An array that a call returns is only a number in a temporary, which would overwrite the callee's array address.
TOperand ArrayArgument(const TSyntaxNode& call, int input) {
    const TSyntaxNode& argument = *call.call.inArgs.at(input);
    if (!argument.Is(TNodeClass::Var) || argument.var.shape != TVarShape::Array) {
        FailGenerationAt(PushFailureText(call, input), call);
    }
    return VariableOperand(argument);
}

IecTypeNo InputType(const TCodeWriter& out, const TSyntaxNode& call, int input) {
    const TVarList& inputs = call.call.callee->Inputs();
    return out.scope.Types().GetRootTypeNo(inputs.GetItem(std::min(input, inputs.GetCount() - 1)).TypeNo());
}

IecTypeNo OutputType(const TCodeWriter& out, const TSyntaxNode& call, int output) {
    const TCustomVar& declared = call.call.callee->Outputs().GetItem(output);
    return ResolveOperandType(declared.TypeClass(), out.scope.Types().GetRootTypeNo(declared.TypeNo()));
}

}  // namespace velmora
