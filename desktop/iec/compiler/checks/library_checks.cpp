#include "desktop/iec/compiler/checks/expression_types.h"
#include "desktop/iec/model/catalogue/catalogue.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using enum TNodeClass;

struct IdRange {
    int first;
    int last;

    bool Has(int id) const { return id >= first && id <= last; }
};
constexpr IdRange kGenericMoveIds{1378, 1381};  // MOVE_ARRAY to MOVE_STRUCT
constexpr IdRange kDiapasonIds{1390, 1397};     // LOW_ENUM to PREV_SUBRANGE

const TSyntaxNode& FirstArgument(const TSyntaxNode& node) {
    return *node.call.inArgs.at(0);
}

bool CheckArrayInputCall(TUnitScope scope, const TSyntaxNode& node) {
    const TCustomUnitTemplate& function = *node.call.callee;
    const std::string& input = function.Inputs().GetItem(0).VarName();
    const TCompileType* const result = scope.Types().FindType(function.FnDataTypeNo());
    if (result == nullptr) {
        return FailAtNode(
            Format("Не удается получить описание типа данных, возвращаемых функцией %s"_cp, function.UnitName()), node);
    }
    if (FirstArgument(node).Is(Unconnected)) {
        return FailAtNode(Format("Вход %s функции %s обязательно должен быть связан с фактическим параметром"_cp, input,
                                 function.UnitName()),
                          node);
    }
    const TCompileType* const array = scope.Types().FindType(FirstArgument(node).typeNo);
    if (array == nullptr) {
        return FailAtNode(
            Format(
                "Не удается получить описание типа данных фактического параметра, связанного со входом %s функции %s"_cp,
                input, function.UnitName()),
            node);
    }
    if (array->typeClass == tcArray && IsAssignable(scope.Types(), array->elementTypeNo, result->typeNo)) return true;
    return FailAtNode(
        Format("На вход %s функции %s должен подаваться массив с типом элемента %s или совместимым с ним"_cp, input,
               function.UnitName(), result->root->TypeName()),
        node);
}

// A diagram's temporary is made with the generic type of the output that it receives.
bool AdoptType(TUnitScope scope, TSyntaxNode& target, const TCompileType& type) {
    TDataSegmentVar& entry = scope.Segment(target.var.segment)[target.var.index];
    entry.typeNo = target.typeNo = type.typeNo;
    entry.typeClass = target.typeClass = type.typeClass;
    target.var.shape = VarShapeOf(type.typeClass);
    if (type.typeClass != tcArray) return true;

    const int arrayId = scope.unit.arrayPool->AddArray(*type.root, nullptr);
    entry.value = TIecValue::Of(VmAddress{.segment = target.var.segment, .index = arrayId});
    return scope.SetVarArrayInfo(target);
}

// The functions whose result has the type of their argument.
struct GenericCall {
    TUnitScope scope;
    const TSyntaxNode& node;
    std::string_view unknownArgument;
    std::string_view unknownTarget;

    bool Check() const {
        const TCompileType* const type = scope.Types().FindType(FirstArgument(node).typeNo);
        if (type == nullptr) return FailAtNode(unknownArgument, node);
        TSyntaxNode& target = *node.call.outArgs.at(0);
        if (target.Is(Var)) return CheckTarget(target, *type);
        bool ok = true;
        for (const TNodePtr& item : target.body) ok &= CheckTarget(*item, *type);
        return ok;
    }

    bool CheckTarget(TSyntaxNode& target, const TCompileType& argument) const {
        const IecTypeNo declared = node.call.callee->FnDataTypeNo();
        if (target.typeNo == declared) return AdoptType(scope, target, argument);

        const TCompileType* const type = scope.Types().FindType(target.typeNo);
        if (type == nullptr) return FailAtNode(Format(unknownTarget, target.source.token), target);
        if (type->typeNo == argument.typeNo) return true;
        if (declared == kAnySubrangeType && IsNumericTypeNo(type->typeNo)) return true;
        return FailAtNode(Format("Результат функции и переменная-приемник %s имеют несовместимые типы данных"_cp,
                                 target.source.token),
                          node);
    }
};

IecTypeNo FirstInputType(const TSyntaxNode& node) {
    return node.call.callee->Inputs().GetItem(0).TypeNo();
}

// The generic inputs for which these functions are not made.
struct UnsupportedInput {
    IecTypeNo typeNo;
    std::string_view diapason;
    std::string_view move;
};
constexpr UnsupportedInput kUnsupportedInputs[] = {
    {kAnyNumType, "DIAPASON CONTROL for ANY_NUM do not Supported", "MOVE_ANY_NUM do not Supported"},
    {kAnyArrayType, "DIAPASON CONTROL for ARRAY do not Supported", {}},
    {kAnyStructType, "DIAPASON CONTROL for STRUCT do not Supported", "MOVE_STRUCT do not Supported"},
};

void RefuseUnsupportedInput(const TSyntaxNode& node, std::string_view UnsupportedInput::*text) {
    for (const UnsupportedInput& input : kUnsupportedInputs) {
        if (input.typeNo == FirstInputType(node) && !(input.*text).empty()) throw Exception{std::string{input.*text}};
    }
}

bool CheckDiapasonCall(TUnitScope scope, const TSyntaxNode& node) {
    RefuseUnsupportedInput(node, &UnsupportedInput::diapason);
    if (FirstInputType(node) != kAnyEnumType && FirstInputType(node) != kAnySubrangeType) return false;
    const std::string_view unknownArgument =
        FirstInputType(node) == kAnyEnumType ? std::string_view{"На вход функции должен подаваться ENUM-тип данных"_cp}
                                             : "На вход функции должен подаваться SUBRANGE-тип данных"_cp;
    return GenericCall{scope, node, unknownArgument, "Переменная-приемник %s имеет неизвестный тип данных"_cp}.Check();
}

bool CheckMoveCall(TUnitScope scope, const TSyntaxNode& node) {
    RefuseUnsupportedInput(node, &UnsupportedInput::move);
    return GenericCall{scope, node, "На вход функции подано значение с неизвестным типом данных"_cp,
                       "Выходная переменная %s имеет неизвестный тип данных"_cp}
        .Check();
}

bool CheckTimerCall(const TSyntaxNode& node) {
    return FirstArgument(node).Is(Var) ||
           FailAtNode(Format("В качестве входного параметра %s может использоваться только переменная"_cp,
                             node.call.callee->UnitName()),
                      node);
}

}  // namespace

bool CheckLibraryCall(TUnitScope scope, TSyntaxNode& node) {
    const TCustomUnitTemplate& callee = *node.call.callee;
    if (callee.UnitKind() != ukStd && callee.UnitKind() != ukVelLib) return true;
    const int id = callee.UnitId();
    if (IsArrayAccessFnId(id)) return CheckArrayInputCall(scope, node);
    if (kGenericMoveIds.Has(id)) return CheckMoveCall(scope, node);
    if (kDiapasonIds.Has(id)) return CheckDiapasonCall(scope, node);
    if (IsTimerFnId(id)) return CheckTimerCall(node);
    return true;
}

}  // namespace velmora
