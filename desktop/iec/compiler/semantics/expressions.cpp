#include "desktop/iec/compiler/semantics/tree_builder.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

// A higher one binds tighter, and equal ones group to the left. This is not the standard's order, but stored
// programs rely on it: `a > 0 AND b > 0` is `(a > (0 AND b)) > 0`.
enum Priority { kNoOperator, kComparison, kSum, kProduct, kOr, kAnd };

Priority BinaryPriority(int code) {
    switch (code) {
        case T_PLUS:
        case T_MINUS: return kSum;
        case T_STAR:
        case T_SLASH:
        case T_MOD:
        case T_DIV:
        case T_STARSTAR: return kProduct;
        case T_OR: return kOr;
        case T_AND:
        case T_XOR: return kAnd;
        default: return code >= T_EQ && code <= T_LT ? kComparison : kNoOperator;
    }
}

bool IsConstantToken(int code) {
    return (code >= T_LOCAL_CONST && code <= T_CONST_REAL) || code == T_TIME || code == T_DATE_TIME;
}

std::string InvalidElementText(int code) {
    return Format("Недопустимый элемент выражения (%s)"_cp, TokenDisplayText(code));
}

}  // namespace

// One that stands directly in a statement; those inside it are read by ParseOperations.
TNodePtr TTreeBuilder::ParseExpression() {
    operatorCount_ = 0;
    return ParseOperations();
}

TNodePtr TTreeBuilder::ParseOperations(int leastPriority) {
    TNodePtr result = ParseOperand();
    for (Priority priority; (priority = BinaryPriority(Peek().code)) >= leastPriority;) {
        TNodePtr operation = TakeOperator();
        operation->left = std::move(result);
        operation->right = ParseOperations(priority + 1);
        result = std::move(operation);
    }
    return result;
}

TNodePtr TTreeBuilder::TakeOperator() {
    if (++operatorCount_ > kMaxOperators) {
        Fail(Format("Выражение содержит более %d операций"_cp, kMaxOperators), Peek().Source());
    }
    return TakeNode(TNodeClass::Operation);
}

TNodePtr TTreeBuilder::ParseOperand() {
    const int code = Peek().code;
    if (code == T_NOT || code == T_U_MINUS) {
        TNodePtr operation = TakeOperator();
        operation->right = ParseOperand();
        return operation;
    }
    if (Accept(T_LPAREN)) {
        TNodePtr inner = ParseOperations();
        Expect(T_RPAREN);
        return inner;
    }
    if (IsConstantToken(code)) return TakeNode(TNodeClass::Const);
    if (IsFunctionToken(code)) return ParseCall();
    if (!IsVariableToken(code)) Fail(InvalidElementText(code), Peek().Source());

    TNodePtr variable = ParseVariable();
    if (At(T_LBRAC)) Fail(InvalidElementText(T_LBRAC), Peek().Source());
    return variable;
}

TNodePtr TTreeBuilder::ParseVariable() {
    TNodePtr node = TakeNode(TNodeClass::Var);
    TVarRef& var = node->var;
    var.shape = VarShapeOf(node->typeClass);
    if (node->typeClass >= tcString && !scope_.SetVarArrayInfo(*node)) {
        Fail(Format("Не удается получить параметры массива/структуры для %s"_cp, node->source.token), node->source);
    }
    if (!Accept(T_LBRAC)) return node;

    if (var.shape != TVarShape::Array) {
        Fail(Format("Не удается получить описание массива %s"_cp, node->source.token), node->source);
    }
    do {
        if (var.indexes.size() == kMaxDimCount) {
            Fail("Обращение к массиву с более чем тремя размерностями"_cp, node->source);
        }
        var.indexes.push_back(ParseOperations());
    } while (Accept(T_COMMA));
    Expect(T_RBRAC);
    var.shape = TVarShape::Element;
    node->typeNo = var.elemTypeNo;
    node->typeClass = var.elemTypeClass;
    return node;
}

}  // namespace velmora
