#include "desktop/iec/compiler/semantics/tree_builder.h"

#include "desktop/iec/compiler/checks/verify_types.h"
#include "platform/base/format.h"

namespace velmora {

TNodePtr BuildStatementTree(TUnitScope scope, const TTokenList& tokens) {
    try {
        return TTreeBuilder{scope, tokens}.ParseUnit();
    } catch (const TTreeBuilder::Failure&) {
        return nullptr;
    }
}

const TTokenRecord& TTreeBuilder::Peek() const {
    static constexpr TTokenRecord kEnd;
    return position_ < tokens_.size() ? tokens_[position_] : kEnd;
}

const TTokenRecord& TTreeBuilder::Take() {
    const TTokenRecord& token = Peek();
    ++position_;
    return token;
}

bool TTreeBuilder::Accept(int code) {
    if (!At(code)) return false;
    Take();
    return true;
}

const TTokenRecord& TTreeBuilder::Expect(int code) {
    if (!At(code)) FailExpected(TokenDisplayText(code), Peek().text);
    return Take();
}

TNodePtr TTreeBuilder::TakeNode(TNodeClass nodeClass) {
    const TTokenRecord& token = Take();
    TNodePtr node = NewNode(nodeClass, token.code, token.Source());
    node->typeNo = token.typeNo;
    node->typeClass = token.typeClass;
    node->value = token.value;
    node->var.segment = token.varSegment;
    node->var.index = token.varIndex;
    return node;
}

void TTreeBuilder::Fail(std::string_view text, const TNodeSource& source) {
    AddMessageAt(TCompileMessageKind::Error, text, source);
    throw Failure{};
}

void TTreeBuilder::FailExpected(std::string_view expected, std::string_view found) const {
    Fail(Format("Ожидается \"%s\", найдено \"%s\""_cp, expected, found), Peek().Source());
}

void TTreeBuilder::FailExpectedOneOf(std::initializer_list<int> codes, std::string_view found) const {
    std::string expected;
    for (const int code : codes) {
        if (!expected.empty()) expected += " или "_cp;
        expected += Format("\"%s\"", TokenDisplayText(code));
    }
    Fail(Format("Ожидается %s, найдено \"%s\""_cp, expected, found), Peek().Source());
}

const TCompileType& TTreeBuilder::TypeOf(IecTypeNo typeNo, const TNodeSource& source) const {
    const TCompileType* const type = scope_.Types().FindType(typeNo);
    if (type == nullptr) Fail(Format("Не удается получить описание типа данных (номер типа %d)"_cp, typeNo), source);
    return *type;
}

const TCompileType& TTreeBuilder::VerifiedTypeOf(TSyntaxNode& expression, const TNodeSource& source) const {
    if (!TypeOfExpression(scope_, expression)) throw Failure{};
    return TypeOf(expression.typeNo, source);
}

}  // namespace velmora
