#include "desktop/iec/compiler/semantics/tree_builder.h"
#include "desktop/iec/model/values/operations.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

bool IsInteger(const TCompileType& type) {
    return IsIntegerType(type.typeNo, type.typeClass);
}

bool SuitsAsBound(const TCompileType& bound, const TCompileType& control) {
    if (bound.typeNo == control.typeNo) return true;
    if (control.typeClass == tcSubrange) return bound.typeClass == tcBasic && IsInteger(bound);
    return control.typeClass == tcBasic && IsInteger(bound);
}

bool LiesOutside(const TSyntaxNode& constant, const TCompileType& subrange) {
    if (!IsIntegerTypeNo(constant.typeNo)) return false;
    const TIecValue& value = constant.value;
    return !subrange.root->AsSubrange()->InRange(constant.typeNo == kIntType ? value.Get<std::int16_t>()
                                                                             : value.Get<std::int32_t>());
}

}  // namespace

TNodePtr TTreeBuilder::ParseFor() {
    TNodePtr node = TakeNode(TNodeClass::For);
    const TCompileType& control = ParseControlVariable(*node);
    Expect(T_ASSIGNMENT);
    node->loop.from = ParseBound(control);
    Expect(T_TO);
    node->loop.to = ParseBound(control);
    node->loop.step = At(T_BY) ? ParseStep(control) : NewConstNode(kDintType, MakeDintValue(1));
    Expect(T_DO);
    node->body = ParseBody();
    Expect(T_END_FOR);
    return node;
}

const TCompileType& TTreeBuilder::ParseControlVariable(TSyntaxNode& loop) {
    const TTokenRecord& token = Take();
    if (!IsVariableToken(token.code) || token.varSegment != scope_.OwnSelector()) {
        Fail("В качестве переменной цикла FOR может использоваться только локальная переменная"_cp, token.Source());
    }
    const TCompileType& type = TypeOf(token.typeNo, token.Source());
    if (!IsInteger(type) && type.typeClass != tcEnum) {
        Fail("Переменная цикла FOR должна иметь тип INT, DINT, SUBRANGE или ENUMERATION"_cp, token.Source());
    }
    loop.var.segment = token.varSegment;
    loop.var.index = token.varIndex;
    return type;
}

TNodePtr TTreeBuilder::ParseBound(const TCompileType& control) {
    const TNodeSource start = Peek().Source();
    TNodePtr bound = ParseExpression();
    const TCompileType& type = VerifiedTypeOf(*bound, start);
    if (control.typeClass == tcSubrange && type.typeClass == tcBasic) {
        if (!bound->Is(TNodeClass::Const)) {
            AddMessageAt(TCompileMessageKind::Warning,
                         "Значение выражения, возможно, выйдет за границы допустимых значений переменной цикла FOR"_cp,
                         start);
        } else if (LiesOutside(*bound, control)) {
            Fail("Значение выражения выходит за границы допустимых значений переменной цикла FOR"_cp, start);
        }
    }
    if (!SuitsAsBound(type, control)) {
        Fail(Format("Тип выражения (%s) не соответвует типу переменной цикла FOR (%s)"_cp, type.root->TypeName(),
                    control.root->TypeName()),
             start);
    }
    return bound;
}

TNodePtr TTreeBuilder::ParseStep(const TCompileType& control) {
    const TTokenRecord& keyword = Take();
    if (control.typeClass == tcEnum) {
        Fail("Не допускается использовать предложение BY для цикла FOR по типу ENUMERATION"_cp, keyword.Source());
    }
    const TNodeSource start = Peek().Source();
    TNodePtr step = ParseExpression();
    if (!IsInteger(VerifiedTypeOf(*step, start))) {
        Fail("В качестве шага цикла FOR может использоваться выражение типа INT, DINT или SUBRANGE"_cp, start);
    }
    return step;
}

}  // namespace velmora
