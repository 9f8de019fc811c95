// Joins the code of all units into the program's, and turns labels and callees into command addresses.
// It also records for the debugger which commands came from which line.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// The program's unit, which is the last, becomes the first. Throws for a jump that leads nowhere.
void LinkProgram(TCompiler& compiler);

}  // namespace velmora
