// Replaces an expression that an earlier node has computed on every path, with operands unchanged since, by a copy
// of that value, which a new variable of the unit then keeps.
#pragma once

#include "desktop/iec/compiler/optimizer/control_graph.h"
#include "desktop/iec/compiler/optimizer/effects.h"

namespace velmora {

// True if it replaced any. The graph's edges stay valid.
bool RemoveCommonExpressions(TUnitScope scope, TControlGraph& graph, TEffects& effects);

}  // namespace velmora
