#include "desktop/iec/compiler/folding/folding.h"

#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/compiler/folding/constants.h"
#include "desktop/iec/compiler/folding/library_calls.h"
#include "desktop/iec/compiler/folding/operators.h"
#include "desktop/iec/compiler/folding/regrouping.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using enum TNodeClass;

bool FoldOperand(TNodePtr& node);

bool FoldArguments(TSyntaxNode& call) {
    bool ok = true;
    for (TNodePtr& argument : call.call.inArgs) ok &= FoldOperand(argument);
    return ok;
}

TNodePtr Inverted(TNodePtr value) {
    const IecTypeNo typeNo = value->typeNo;
    if (!SelectCommand(IecOperation::Not, typeNo)) return value;
    TNodePtr negation = NewNotNode(std::move(value));
    negation->typeNo = typeNo;
    negation->typeClass = tcBasic;
    TNodePtr constant = FoldOperation(*negation);
    return constant ? std::move(constant) : std::move(negation);
}

// What can stand for the result of the call, or null.
TNodePtr FoldCall(TSyntaxNode& call) {
    if (!FoldArguments(call)) throw EFoldingFailed{};
    if (!HasEvaluator(call)) return nullptr;
    TNodePtr value = EvalLibraryCall(call);
    const bool isResultInverted = (call.call.outPinMask & 1) != 0;
    return value && isResultInverted ? Inverted(std::move(value)) : std::move(value);
}

void ReplaceIfAny(TNodePtr& node, TNodePtr replacement) {
    if (replacement) ReplaceNode(node, std::move(replacement));
}

// Below an operator, indexes and the arguments of other calls stay as they were written.
void FoldExpression(TNodePtr& node) {
    if (node->Is(Operation)) {
        if (node->left) FoldExpression(node->left);
        FoldExpression(node->right);
        ReplaceIfAny(node, FoldOperation(*node));
    } else if (node->Is(Unit) && HasEvaluator(*node)) {
        ReplaceIfAny(node, FoldCall(*node));
    }
}

bool FoldOperand(TNodePtr& node) try {
    if (!node) return true;
    if (node->Is(Operation)) {
        Commute(*node);
        Associate(*node);
        FoldExpression(node);
    } else if (node->Is(Unit)) {
        ReplaceIfAny(node, FoldCall(*node));
    } else if (node->IsElement()) {
        for (TNodePtr& index : node->var.indexes) {
            if (!FoldOperand(index)) return false;
        }
    }
    return true;
} catch (const EFoldingFailed&) {
    return false;
}

// A diagram's function block whose value is known becomes an assignment to whatever its output feeds.
bool FoldDiagramCall(TNodePtr& call) try {
    TNodePtr value = FoldCall(*call);
    if (!value) return true;
    TNodePtr& target = call->call.outArgs.front();
    TNodePtr assignment = NewNode(Assign, 0, call->source);
    assignment->left = target->Is(Var) || target->Is(OutList) ? std::move(target) : NewNode(OutList);
    assignment->right = std::move(value);
    ReplaceNode(call, std::move(assignment));
    return true;
} catch (const EFoldingFailed&) {
    return false;
}

// Each class of statement has some of these parts, in this order but for REPEAT, whose condition comes first here.
bool FoldParts(TSyntaxNode& statement) {
    bool ok = true;
    TLoopRange& loop = statement.loop;
    for (TNodePtr* const part : {&statement.right, &loop.from, &loop.to, &loop.step, &statement.condition}) {
        ok &= FoldOperand(*part);
    }
    ok &= FoldStatementList(statement.body);
    for (TBranch& branch : statement.branches) {
        ok &= FoldOperand(branch.condition);
        ok &= FoldStatementList(branch.body);
    }
    return FoldStatementList(statement.elseBody) && ok;
}

// A fault of the evaluation ends the folding of this statement only, so that one run lists all of a unit's.
bool FoldConstants(TNodePtr& statement) try {
    if (statement->Is(StatementList)) {
        AddErrorMessage(Format("Internal Error. Invalid Constant node type (%s)", NodeClassName(StatementList)));
        return false;
    }
    if (!statement->Is(Unit)) return FoldParts(*statement);
    return statement->source.kind == TMessageSourceKind::Fbd ? FoldDiagramCall(statement) : FoldArguments(*statement);
} catch (const std::exception& error) {
    AddErrorMessage(error.what());
    return false;
}

}  // namespace

bool FoldStatementList(TNodeList& statements) {
    bool ok = true;
    for (TNodePtr& statement : statements) ok &= FoldConstants(statement);
    return ok;
}

}  // namespace velmora
