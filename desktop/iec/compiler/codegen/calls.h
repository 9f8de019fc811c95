// The code of calls. The caller pushes the inputs in order, the callee pops them and pushes its outputs, and the
// caller pops those into consecutive temporaries, from which it stores the bound ones.
#pragma once

#include "desktop/iec/compiler/codegen/code_writer.h"

namespace velmora {

// Of a function or block. A function's result is left in `temp`.
TOperand GenerateUnitCall(TCodeWriter& out, const TSyntaxNode& node, int temp);

// Passes the node's arguments to a routine of the machine's libraries, and pops its outputs.
void EmitLibraryCall(TCodeWriter& out, const TSyntaxNode& node, VmCallType library, int temp);
// A constant, or a variable; the cell of an array variable stands for the array.
void EmitPush(TCodeWriter& out, const TOperand& value);
// The variable of a whole array, for EmitPush. Any other argument fails.
TOperand ArrayArgument(const TSyntaxNode& call, int input);

// The root of the type that the callee declares. The inputs beyond its last are like the last.
IecTypeNo InputType(const TCodeWriter& out, const TSyntaxNode& call, int input);
IecTypeNo OutputType(const TCodeWriter& out, const TSyntaxNode& call, int output);

}  // namespace velmora
