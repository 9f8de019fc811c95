// Brings the constants of a chain of one commutative operator together, so that they fold into one:
// (x + 1) + 2 becomes (2 + 1) + x. Both stages work on a verified tree and enter neither calls nor indexes.
#pragma once

#include "desktop/iec/compiler/tree/syntax_node.h"

namespace velmora {

// Moves variables and constants to the right of what is computed.
void Commute(TSyntaxNode& node);

// Only chains of one integer or BOOL type are regrouped: in any other the order decides how it rounds or wraps.
void Associate(TSyntaxNode& node);

}  // namespace velmora
