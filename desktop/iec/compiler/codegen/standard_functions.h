// The code of the standard library's functions, most of which become commands in line.
// A function's declared types select its command, and its arguments are converted to them.
#pragma once

#include "desktop/iec/compiler/codegen/code_writer.h"

namespace velmora {

// Leaves the result, in its declared type, in `temp`.
void EmitStandardFunction(TCodeWriter& out, const TSyntaxNode& node, int temp);

}  // namespace velmora
