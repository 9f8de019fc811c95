#include "desktop/iec/compiler/folding/operators.h"

#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/compiler/folding/constants.h"
#include "desktop/iec/compiler/folding/library_calls.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using Operation = IecOperation;

enum class TOutcome { Left, Right, Zero, One };

bool Anything(const TSyntaxNode& /*operand*/) {
    return true;
}

// The operation may be replaced by the outcome if each operand passes its test.
struct TIdentity {
    Operation operation;
    bool (*left)(const TSyntaxNode&);
    bool (*right)(const TSyntaxNode&);
    TOutcome outcome;
};

// Zero absorbs only integer variables: a real may be infinite or not a number. 0 ** i depends on the sign of i.
constexpr TIdentity kIdentities[] = {
    {Operation::Add, IsZeroConstant, Anything, TOutcome::Right},
    {Operation::Add, Anything, IsZeroConstant, TOutcome::Left},
    {Operation::Subtract, Anything, IsZeroConstant, TOutcome::Left},
    {Operation::Multiply, IsZeroConstant, IsIntegerVariable, TOutcome::Zero},
    {Operation::Multiply, IsIntegerVariable, IsZeroConstant, TOutcome::Zero},
    {Operation::Multiply, IsOneConstant, IsIntegerVariable, TOutcome::Right},
    {Operation::Multiply, IsIntegerVariable, IsOneConstant, TOutcome::Left},
    {Operation::Divide, IsZeroConstant, IsIntegerVariable, TOutcome::Zero},
    {Operation::Divide, Anything, IsOneConstant, TOutcome::Left},
    {Operation::Div, IsZeroConstant, Anything, TOutcome::Zero},
    {Operation::Div, Anything, IsOneConstant, TOutcome::Left},
    {Operation::Mod, IsZeroConstant, Anything, TOutcome::Zero},
    {Operation::Mod, IsIntegerVariable, IsOneConstant, TOutcome::Zero},
    {Operation::RealMod, IsZeroConstant, IsIntegerVariable, TOutcome::Zero},
    {Operation::RealMod, IsIntegerVariable, IsOneConstant, TOutcome::Zero},
    {Operation::Power, IsOneConstant, IsIntegerVariable, TOutcome::One},
    {Operation::Power, IsIntegerVariable, IsZeroConstant, TOutcome::One},
    {Operation::And, IsZeroConstant, Anything, TOutcome::Left},
    {Operation::And, Anything, IsZeroConstant, TOutcome::Right},
    {Operation::And, IsAllOnesConstant, Anything, TOutcome::Right},
    {Operation::And, Anything, IsAllOnesConstant, TOutcome::Left},
    {Operation::Or, IsZeroConstant, Anything, TOutcome::Right},
    {Operation::Or, Anything, IsZeroConstant, TOutcome::Left},
    {Operation::Or, IsAllOnesConstant, Anything, TOutcome::Left},
    {Operation::Or, Anything, IsAllOnesConstant, TOutcome::Right},
};

TNodePtr SimplifySameVariable(Operation operation, const TSyntaxNode& node, TNodePtr& variable) {
    switch (operation) {
        case Operation::Subtract: return IsIntegerVariable(*variable) ? ZeroFor(node) : nullptr;
        case Operation::Xor: return ZeroFor(node);
        case Operation::And:
        case Operation::Or: return OperandFor(node, variable);
        default: return nullptr;
    }
}

TNodePtr FoldComparison(const TSyntaxNode& node) {
    const Operation test = TokenToTestOperation(node.code);
    const TSyntaxNode& left = *node.left;
    const TSyntaxNode& right = *node.right;
    if (IsConstant(left) && IsConstant(right)) {
        return ConstantFor(node, MakeBoolValue(EvaluateTest(test, left, right, node)));
    }
    const bool alwaysEqual = IsIntegerOrBoolVariable(left) && SameVariableRef(left, right);
    return alwaysEqual ? ConstantFor(node, MakeBoolValue(HoldsForEqual(test))) : nullptr;
}

}  // namespace

TNodePtr FoldOperation(TSyntaxNode& node) {
    const Operation operation = TokenToOperation(node.code);
    if (operation == Operation::Compare) return FoldComparison(node);
    if (!node.left) return IsConstant(*node.right) ? EvaluateUnary(operation, *node.right, node) : nullptr;

    RefuseZeroDivisor(operation, *node.right, node);
    if (IsConstant(*node.left) && IsConstant(*node.right)) {
        return EvaluateBinary(operation, *node.left, *node.right, node);
    }
    return SimplifyPair(operation, node, node.left, node.right);
}

TNodePtr SimplifyPair(IecOperation operation, const TSyntaxNode& node, TNodePtr& left, TNodePtr& right) {
    if (SameVariableRef(*left, *right)) return SimplifySameVariable(operation, node, left);
    for (const TIdentity& identity : kIdentities) {
        if (identity.operation != operation || !identity.left(*left) || !identity.right(*right)) continue;
        const bool dropsLeft = identity.outcome != TOutcome::Left;
        const bool dropsRight = identity.outcome != TOutcome::Right;
        if ((dropsLeft && HoldsCall(*left)) || (dropsRight && HoldsCall(*right))) continue;
        switch (identity.outcome) {
            case TOutcome::Left: return OperandFor(node, left);
            case TOutcome::Right: return OperandFor(node, right);
            case TOutcome::Zero: return ZeroFor(node);
            case TOutcome::One: return ConstantFor(node, MakeTypedOne(node.typeNo).value());
        }
    }
    return nullptr;
}

void RefuseZeroDivisor(IecOperation operation, const TSyntaxNode& divisor, const TSyntaxNode& at) {
    const bool divides = operation == Operation::Divide || operation == Operation::Div || operation == Operation::Mod ||
                         operation == Operation::RealMod;
    if (divides && IsZeroConstant(divisor)) FailFolding("Деление на ноль"_cp, at);
}

}  // namespace velmora
