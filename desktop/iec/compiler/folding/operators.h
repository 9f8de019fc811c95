// Folds one operator whose operands are already folded: to its value, or by a neutral or absorbing constant, or
// because both operands are one variable. An error throws EFoldingFailed.
#pragma once

#include "desktop/iec/compiler/tree/syntax_node.h"
#include "desktop/iec/model/values/operations.h"

namespace velmora {

// What can replace the operation, or null.
TNodePtr FoldOperation(TSyntaxNode& node);

// The same for the two operands of `node`, an operator or a call, of which at most one is constant.
TNodePtr SimplifyPair(IecOperation operation, const TSyntaxNode& node, TNodePtr& left, TNodePtr& right);

// Does nothing unless the operation divides.
void RefuseZeroDivisor(IecOperation operation, const TSyntaxNode& divisor, const TSyntaxNode& at);

}  // namespace velmora
