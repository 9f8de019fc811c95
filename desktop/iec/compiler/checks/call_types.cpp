#include "desktop/iec/compiler/checks/expression_types.h"
#include "desktop/iec/compiler/checks/verify_types.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using enum TNodeClass;

bool GenericInputTakes(IecTypeNo generic, TTypeClass typeClass) {
    switch (generic) {
        case kAnyNumType: return typeClass == tcBasic || typeClass == tcSubrange;
        case kAnyEnumType: return typeClass == tcEnum;
        case kAnySubrangeType: return typeClass == tcSubrange;
        default: return typeClass == tcArray;
    }
}

bool GenericOutputFits(IecTypeNo generic, const TCompileType& target) {
    if (target.typeNo == generic) return true;
    switch (generic) {
        case kAnyNumType: return IsNumericTypeNo(target.typeNo);
        case kAnyEnumType: return target.typeClass == tcEnum;
        case kAnySubrangeType: return target.typeClass == tcSubrange || IsNumericTypeNo(target.typeNo);
        default: return target.typeClass == tcArray;
    }
}

bool CheckOutArgVar(TUnitScope scope, const TSyntaxNode& call, const TCustomVar& parameter, TSyntaxNode& target) {
    if (!target.Is(Var)) {
        return FailAtNode(Format("Выходной параметр %s должен быть связан с переменной"_cp, parameter.VarName()), call);
    }
    if (!VerifyIndexes(scope, target)) return false;
    if (!IsGenericType(parameter.TypeNo())) return IsAssignable(scope.Types(), parameter.TypeNo(), target.typeNo);

    const TCompileType* const type = scope.Types().FindType(target.typeNo);
    if (type != nullptr) return GenericOutputFits(parameter.TypeNo(), *type);
    return FailAtNode(Format("Неизвестный тип данных переменной, связанной с выходом %s"_cp, target.source.token),
                      call);
}

bool CheckOutArgTarget(TUnitScope scope, const TSyntaxNode& call, const TCustomVar& parameter, TSyntaxNode& target) {
    if (target.Is(ResultOut) || target.Is(Unconnected)) return true;
    if (target.Is(Var)) return CheckOutArgVar(scope, call, parameter, target);
    if (!target.Is(OutList)) {
        return FailAtNode(Format("Недопустимый тип приемника (%s) для выходного параметра %s"_cp,
                                 NodeClassName(target.nodeClass), parameter.VarName()),
                          call);
    }
    bool ok = true;
    for (const TNodePtr& item : target.body) ok &= CheckOutArgVar(scope, call, parameter, *item);
    return ok;
}

bool VerifyInputs(TUnitScope scope, const TSyntaxNode& node) {
    const TCallPart& call = node.call;
    const TVarList& inputs = call.callee->Inputs();
    const int count = static_cast<int>(call.inArgs.size());
    const int least = call.argsDropped ? call.callee->InVarMin() : inputs.GetCount();
    if (count < least || count > inputs.GetCount()) {
        return FailAtNode("Недопустимое количество входных параметров"_cp, node);
    }
    bool ok = true;
    for (int index = 0; index < count; ++index) {
        const TCustomVar& parameter = inputs.GetItem(index);
        if (!call.inArgs[index]) {
            ok = FailAtNode(Format("Не определен входной параметр %d"_cp, index + 1), node);
        } else if (!CheckInArgType(scope, *call.inArgs[index], parameter.TypeNo())) {
            ok = FailAtNode(Format("Недопустимый тип данных фактического параметра, связанного со входом %s"_cp,
                                   parameter.VarName()),
                            node);
        }
    }
    return ok;
}

bool VerifyOutputs(TUnitScope scope, const TSyntaxNode& node) {
    const TCallPart& call = node.call;
    const TVarList& outputs = call.callee->Outputs();
    if (std::ssize(call.outArgs) != outputs.GetCount()) {
        return FailAtNode("Недопустимое количество выходных параметров"_cp, node);
    }
    bool ok = true;
    for (int index = 0; index < outputs.GetCount(); ++index) {
        const TCustomVar& parameter = outputs.GetItem(index);
        if (!call.outArgs[index]) {
            ok = FailAtNode(Format("Не определен выходной параметр %d"_cp, index + 1), node);
        } else if (!CheckOutArgTarget(scope, node, parameter, *call.outArgs[index])) {
            ok = FailAtNode(
                Format("Недопустимый тип данных переменной, связанной с выходом %s"_cp, parameter.VarName()), node);
        }
    }
    return ok;
}

}  // namespace

bool CheckInArgType(TUnitScope scope, TSyntaxNode& argument, IecTypeNo parameterType) {
    if (argument.Is(Unconnected)) return true;
    if (!TypeOfExpression(scope, argument)) return false;
    if (IsGenericType(parameterType)) return GenericInputTakes(parameterType, argument.typeClass);
    return IsAssignable(scope.Types(), argument.typeNo, parameterType);
}

bool VerifyUnitCall(TUnitScope scope, TSyntaxNode& node) {
    if (node.call.callee->UnitClass() == ucProgram) throw Exception{"Internal Error. Call of Program is not supported"};
    const bool inputsOk = VerifyInputs(scope, node);
    return VerifyOutputs(scope, node) && inputsOk && CheckLibraryCall(scope, node);
}

}  // namespace velmora
