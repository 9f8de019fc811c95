// Moves commands that give the same result in every pass of a loop ahead of it. One call moves them out of one
// level of each nest of loops.
#pragma once

#include "desktop/iec/compiler/optimizer/control_graph.h"
#include "desktop/iec/compiler/optimizer/effects.h"

namespace velmora {

// True if it moved any; the graph is then good only for flattening.
bool OptimizeLoops(TUnitScope scope, TControlGraph& graph, TEffects& effects);

}  // namespace velmora
