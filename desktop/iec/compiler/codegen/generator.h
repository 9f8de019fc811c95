// Code generation: turns the checked tree of a unit into its command list, or wraps a library block's routine.
// Jumps name labels and calls name callees until the link.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// A variable's index has 16 bits.
inline constexpr int kMaxSegmentVars = 65536;

// Fills the unit's code and callees, and adds loop counters and edge memories to its segment. Goes on after a
// statement that fails, and then gives false.
bool GenerateUnitCode(TUnitScope scope);

}  // namespace velmora
