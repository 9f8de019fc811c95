// Evaluates a call of a standard function, or of a bit function of the host library, as far as its constant
// arguments allow. An error throws EFoldingFailed.
#pragma once

#include "desktop/iec/compiler/tree/syntax_node.h"

namespace velmora {

bool HasEvaluator(const TSyntaxNode& call);

// Whether the expression runs a unit: a user's function, or a library function that does more than compute its
// value. Every operand is evaluated, so folding may drop no such operand: its outputs, point writes and timer starts
// would be lost. The result may still be known, and the call then stays beside the constant that decides it.
bool HoldsCall(const TSyntaxNode& expression);

// For a call that has an evaluator and whose arguments are folded. Gives what can stand for its result before any
// negation, or null; the call may then have lost arguments.
TNodePtr EvalLibraryCall(TSyntaxNode& call);

}  // namespace velmora
