// Constant folding: computes at compile time what does not depend on variables, with the virtual machine's own
// arithmetic. Every expression keeps its type and its value, but an operand that cannot matter is dropped, even a call.
#pragma once

#include "desktop/iec/compiler/tree/syntax_node.h"

namespace velmora {

// Rewrites verified statements in place. False after an error; all statements are visited regardless.
bool FoldStatementList(TNodeList& statements);

}  // namespace velmora
