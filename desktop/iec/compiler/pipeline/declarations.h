// The steps before any body is read: the model's own checks, and a record with a data segment for every unit.
// Both go on after an error.
#pragma once

#include "desktop/iec/compiler/compile.h"
#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// Names, types and bindings to points, of the libraries and of the program.
bool CheckDeclarations(TProgram& program, const TCompileEvents& events);

// The libraries' blocks, the program's functions and blocks, and the program. It needs the type table and the
// templates' debug arrays.
bool DeclareUnits(TCompiler& compiler);

}  // namespace velmora
