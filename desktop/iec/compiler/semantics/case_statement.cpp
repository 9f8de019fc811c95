#include <iterator>

#include "desktop/iec/compiler/semantics/tree_builder.h"
#include "desktop/iec/model/values/operations.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

constexpr std::string_view kBadSelectorType = "CASE-выражение должно иметь тип INT, DINT, SUBRANGE или ENUMERATION"_cp;

bool IsLabelValue(int code) {
    return IsNamedConstToken(code) || code == T_CONST_UINT || code == T_CONST_INT;
}

bool Overlaps(const std::map<std::int32_t, std::int32_t>& taken, const TCaseRange& range) {
    const auto after = taken.upper_bound(range.high);
    return after != taken.begin() && std::prev(after)->second >= range.low;
}

// It is listed as an error, yet the compilation goes on.
void ReportIfUnreachable(const TCaseRange& range, const TCompileType& selector, const TNodeSource& label) {
    const TSubrangeDataTypeContainer* const subrange = selector.root->AsSubrange();
    if (subrange == nullptr || (range.high >= subrange->Min() && range.low <= subrange->Max())) return;
    const std::string text =
        range.low == range.high ? std::to_string(range.low) : Format("(%d..%d)", range.low, range.high);
    AddMessageAt(TCompileMessageKind::Error,
                 Format("Вариант выбора CASE \"%s\", возможно, никогда не будет выбран"_cp, text), label);
}

}  // namespace

TNodePtr TTreeBuilder::ParseCase() {
    TNodePtr node = TakeNode(TNodeClass::Case);
    node->condition = ParseExpression();
    const TCompileType& selector = VerifiedTypeOf(*node->condition, node->source);
    if (selector.typeClass == tcArray && IsIntegerTypeNo(selector.elementTypeNo)) {
        Fail("CASE-выражение не может быть массивом"_cp, node->condition->source);
    }
    if (selector.typeClass != tcEnum && !IsIntegerType(selector.typeNo, selector.typeClass)) {
        Fail(kBadSelectorType, node->condition->source);
    }
    Expect(T_OF);

    CaseLabels taken;
    while (!At(T_ELSE) && !At(T_END_CASE)) {
        TBranch& branch = node->branches.emplace_back();
        do {
            branch.ranges.push_back(ParseLabel(selector, taken));
        } while (Accept(T_COMMA));
        Expect(T_COLON);
        branch.body = ParseBody();
    }
    if (Accept(T_ELSE)) node->elseBody = ParseBody();
    Expect(T_END_CASE);
    return node;
}

TCaseRange TTreeBuilder::ParseLabel(const TCompileType& selector, CaseLabels& taken) {
    const auto parseValue = [&] {
        return selector.typeClass == tcEnum ? ParseEnumLabel(selector) : ParseIntegerLabel();
    };
    const TNodeSource label = Peek().Source();
    TCaseRange range;
    range.low = parseValue();
    range.high = Accept(T_DOTDOT) ? parseValue() : range.low;

    if (range.high < range.low) {
        Fail(Format("Левая граница варианта выбора CASE (%d..%d) больше правой границы"_cp, range.low, range.high),
             label);
    }
    if (Overlaps(taken, range)) Fail(Format("Повтор варианта выбора CASE (%d..%d)"_cp, range.low, range.high), label);
    ReportIfUnreachable(range, selector, label);
    taken.emplace(range.low, range.high);
    return range;
}

// The grammar admits a sign before a decimal literal only, so negating cannot overflow.
std::int32_t TTreeBuilder::ParseIntegerLabel() {
    const bool negated = Accept(T_U_MINUS);
    const TTokenRecord& token = Peek();
    if (!IsIntegerTypeNo(token.typeNo)) Fail(kBadSelectorType, token.Source());
    if (!IsLabelValue(token.code)) {
        FailExpectedOneOf(
            {T_U_PLUS, T_U_MINUS, T_CONST_UINT, T_CONST_INT, T_GLOBAL_CONST, T_LOCAL_CONST, T_EMBEDDED_CONST},
            token.text);
    }
    Take();
    const std::int32_t value =
        token.typeNo == kIntType ? token.value.Get<std::int16_t>() : token.value.Get<std::int32_t>();
    return negated ? -value : value;
}

std::int32_t TTreeBuilder::ParseEnumLabel(const TCompileType& selector) {
    Accept(T_U_MINUS);  // it can only stand before a number, which is refused anyway
    const TTokenRecord& token = Peek();
    if (!IsLabelValue(token.code)) {
        FailExpectedOneOf({T_PLUS, T_MINUS, T_CONST_UINT, T_CONST_INT, T_GLOBAL_CONST, T_LOCAL_CONST}, token.text);
    }
    const int ordinal = selector.root->AsEnum()->IndexOfEnum(token.text);
    if (ordinal < 0) Fail("Недопустимый элемент перечисления"_cp, token.Source());
    Take();
    return ordinal;
}

}  // namespace velmora
