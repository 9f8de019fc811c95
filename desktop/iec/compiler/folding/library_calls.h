// Evaluates a call of a standard function, or of a bit function of the host library, as far as its constant
// arguments allow. An error throws EFoldingFailed.
#pragma once

#include "desktop/iec/compiler/tree/syntax_node.h"

namespace velmora {

bool HasEvaluator(const TSyntaxNode& call);

// For a call that has an evaluator and whose arguments are folded. Gives what can stand for its result before any
// negation, or null; the call may then have lost arguments.
TNodePtr EvalLibraryCall(TSyntaxNode& call);

}  // namespace velmora
