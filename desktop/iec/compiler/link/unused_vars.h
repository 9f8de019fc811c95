// Removes the variables and arrays that no command uses, tells the user of those they declared, and renumbers the
// operands. Library blocks take no part.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// With cpComplexVarDelete it also turns the only store to a variable that nothing reads into a NOP, and repeats
// both until nothing changes.
void RemoveUnusedVars(TCompiler& compiler);

}  // namespace velmora
