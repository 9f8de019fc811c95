// The optional passes over one unit's command list: unreachable code, common expressions and loop invariants.
// None of them changes what the program computes.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// Does what the compiler's parameters ask for, which by default is nothing. May add variables to the unit's segment.
void OptimizeUnit(TUnitScope scope);

}  // namespace velmora
