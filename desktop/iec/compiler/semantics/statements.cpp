#include "desktop/iec/compiler/semantics/tree_builder.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

constexpr std::string_view kConstantAsTarget = "Константа не может быть приемником значения"_cp;
constexpr std::string_view kNoExpression = "Не удалось получить выражение"_cp;

// What the grammar lets follow a body is a closing keyword, or the next label of a CASE.
bool BeginsStatement(int code) {
    switch (code) {
        case T_CASE:
        case T_EXIT:
        case T_FOR:
        case T_IF:
        case T_REPEAT:
        case T_RETURN:
        case T_WHILE: return true;
        default: return IsVariableToken(code) || IsFunctionToken(code) || IsBlockToken(code);
    }
}

}  // namespace

TNodePtr TTreeBuilder::ParseUnit() {
    TNodePtr root = NewNode(TNodeClass::StatementList);
    while (position_ < tokens_.size()) root->body.push_back(ParseStatement());
    return root;
}

TNodePtr TTreeBuilder::ParseStatement() {
    const TTokenRecord& first = Peek();
    if (IsNamedConstToken(first.code)) Fail(kConstantAsTarget, first.Source());
    if (!BeginsStatement(first.code)) {
        Fail(Format("Неизвестный тип лексемы \"%s\""_cp, TokenDisplayText(first.code)), first.Source());
    }
    operatorCount_ = 0;
    TNodePtr statement;
    switch (first.code) {
        case T_CASE: statement = ParseCase(); break;
        case T_EXIT: statement = TakeNode(TNodeClass::Exit); break;
        case T_FOR: statement = ParseFor(); break;
        case T_IF: statement = ParseIf(); break;
        case T_REPEAT: statement = ParseRepeat(); break;
        case T_RETURN: statement = TakeNode(TNodeClass::Return); break;
        case T_WHILE: statement = ParseWhile(); break;
        default: statement = IsVariableToken(first.code) ? ParseAssignment() : ParseCall(); break;
    }
    Expect(T_SEMICOLON);
    return statement;
}

TNodeList TTreeBuilder::ParseBody() {
    TNodeList body;
    while (BeginsStatement(Peek().code)) {
        const TTokenRecord& first = Peek();
        try {
            body.push_back(ParseStatement());
        } catch (const Failure&) {
            Fail(kNoExpression, first.Source());
        }
    }
    return body;
}

TNodePtr TTreeBuilder::ParseAssignment() {
    TNodePtr target = ParseVariable();
    RefusePointConst(*target);
    TNodePtr node = NewNode(TNodeClass::Assign, T_ASSIGNMENT, Expect(T_ASSIGNMENT).Source());
    node->left = std::move(target);
    node->right = ParseExpression();
    return node;
}

void TTreeBuilder::RefusePointConst(const TSyntaxNode& target) const {
    if (target.Is(TNodeClass::Var) && scope_.Segment(target.var.segment)[target.var.index].isPointConst) {
        Fail(kConstantAsTarget, target.source);
    }
}

TNodePtr TTreeBuilder::ParseIf() {
    TNodePtr node = TakeNode(TNodeClass::If);
    node->condition = ParseExpression();
    Expect(T_THEN);
    node->body = ParseBody();
    while (At(T_ELSEIF)) {
        TNodePtr condition = ParseElsifCondition();
        Expect(T_THEN);
        node->branches.push_back({.condition = std::move(condition), .body = ParseBody()});
    }
    if (Accept(T_ELSE)) node->elseBody = ParseBody();
    Expect(T_END_IF);
    return node;
}

TNodePtr TTreeBuilder::ParseElsifCondition() {
    const TTokenRecord& keyword = Take();
    try {
        return ParseExpression();
    } catch (const Failure&) {
        Fail(kNoExpression, keyword.Source());
    }
}

TNodePtr TTreeBuilder::ParseWhile() {
    TNodePtr node = TakeNode(TNodeClass::While);
    node->condition = ParseExpression();
    Expect(T_DO);
    node->body = ParseBody();
    Expect(T_END_WHILE);
    return node;
}

TNodePtr TTreeBuilder::ParseRepeat() {
    TNodePtr node = TakeNode(TNodeClass::Repeat);
    node->body = ParseBody();
    Expect(T_UNTIL);
    node->condition = ParseExpression();
    Expect(T_END_REPEAT);
    return node;
}

}  // namespace velmora
