#include "desktop/iec/compiler/checks/verify_types.h"

#include "desktop/iec/compiler/checks/expression_types.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using enum TNodeClass;

bool FailInternally(std::string_view pattern, const TSyntaxNode& node) {
    AddErrorMessage(Format(pattern, NodeClassName(node.nodeClass)));
    return false;
}

bool VerifyTarget(TUnitScope scope, TSyntaxNode& source, TSyntaxNode& target) {
    const bool indexesOk = VerifyIndexes(scope, target);
    return CheckAssignType(scope, source, target.typeNo) && indexesOk;
}

bool VerifyAssignment(TUnitScope scope, TSyntaxNode& node) {
    TSyntaxNode& target = *node.left;
    if (target.Is(Var)) return VerifyTarget(scope, *node.right, target);
    if (!target.Is(OutList)) return FailInternally("Internal Error. Invalid Assign Destination node type (%s)", target);
    bool ok = true;
    for (const TNodePtr& item : target.body) ok &= VerifyTarget(scope, *node.right, *item);
    return ok;
}

bool VerifyCondition(TUnitScope scope, const TNodePtr& condition, const TSyntaxNode& statement,
                     std::string_view complaint) {
    return !condition || CheckInArgType(scope, *condition, kBoolType) || FailAtNode(complaint, statement);
}

bool VerifyIf(TUnitScope scope, TSyntaxNode& node) {
    bool ok =
        VerifyCondition(scope, node.condition, node, "В условии IF может использоваться только BOOL-выражение"_cp);
    ok &= VerifyTypes(scope, node.body);
    for (TBranch& branch : node.branches) {
        ok &= VerifyCondition(scope, branch.condition, node,
                              "В условии ELSIF может использоваться только BOOL-выражение"_cp);
        ok &= VerifyTypes(scope, branch.body);
    }
    return VerifyTypes(scope, node.elseBody) && ok;
}

bool VerifyWhile(TUnitScope scope, TSyntaxNode& node) {
    const bool ok = VerifyCondition(scope, node.condition, node,
                                    "В условии цикла WHILE может использоваться только BOOL-выражение"_cp);
    return VerifyTypes(scope, node.body) && ok;
}

bool VerifyRepeat(TUnitScope scope, TSyntaxNode& node) {
    const bool ok = VerifyTypes(scope, node.body);
    return VerifyCondition(scope, node.condition, node,
                           "В условии цикла REPEAT-UNTIL может использоваться только BOOL-выражение"_cp) &&
           ok;
}

// The builder has checked the selector and the bounds; they are typed again because folding rewrites them.
bool VerifyCase(TUnitScope scope, TSyntaxNode& node) {
    bool ok = TypeOfExpression(scope, *node.condition);
    for (TBranch& branch : node.branches) ok &= VerifyTypes(scope, branch.body);
    return VerifyTypes(scope, node.elseBody) && ok;
}

bool VerifyFor(TUnitScope scope, TSyntaxNode& node) {
    bool ok = true;
    for (TSyntaxNode* const part : {node.loop.from.get(), node.loop.to.get(), node.loop.step.get()}) {
        ok &= TypeOfExpression(scope, *part);
    }
    return VerifyTypes(scope, node.body) && ok;
}

bool VerifyStatement(TUnitScope scope, TSyntaxNode& node) {
    switch (node.nodeClass) {
        case Assign: return VerifyAssignment(scope, node);
        case Move: return FailAtNode("Verify Types: MOVE not supported yet", node);
        case Var: return FailAtNode("Verify Types: Old ASSIGN construction", node);
        case Unit: return TypeOfExpression(scope, node);
        case For: return VerifyFor(scope, node);
        case While: return VerifyWhile(scope, node);
        case Repeat: return VerifyRepeat(scope, node);
        case If: return VerifyIf(scope, node);
        case Case: return VerifyCase(scope, node);
        case Return:
            return VerifyCondition(scope, node.condition, node,
                                   "На вход RETURN может подаваться только BOOL-выражение"_cp);
        case Goto:
            return VerifyCondition(scope, node.condition, node,
                                   "На вход GOTO может подаваться только BOOL-выражение"_cp);
        case Exit:
        case GotoLabel:
        case ResultOut: return true;
        default: return FailInternally("Internal Error. Unknown calc tree node type (%s)", node);
    }
}

}  // namespace

bool VerifyTypes(TUnitScope scope, TNodeList& statements) {
    bool ok = true;
    for (const TNodePtr& statement : statements) ok &= VerifyStatement(scope, *statement);
    return ok;
}

void CheckProcedureCalls(const TNodeList& statements) {
    for (const TNodePtr& node : statements) {
        if (node->Is(Unit) && node->call.callee->UnitClass() == ucFunction) {
            AddHintAtNode(Format("Функция %s вызвана как процедура"_cp, node->call.callee->UnitName()), *node);
        }
        CheckProcedureCalls(node->body);
        for (const TBranch& branch : node->branches) CheckProcedureCalls(branch.body);
        CheckProcedureCalls(node->elseBody);
    }
}

}  // namespace velmora
