// The code of expressions, array elements and stores. An expression's value is a constant, a variable of the
// program, or the first temporary that its generator was given.
#pragma once

#include <span>

#include "desktop/iec/compiler/codegen/code_writer.h"
#include "desktop/iec/model/values/operations.h"

namespace velmora {

// A whole array gives an array operand; a call that returns one, a variable that holds the array's number.
TOperand EvalOperand(TCodeWriter& out, const TSyntaxNode& node, int temp);
TOperand EvalOperandAs(TCodeWriter& out, const TSyntaxNode& node, IecTypeNo typeNo, int temp);
// The cell of a variable, whatever its shape.
TOperand VariableOperand(const TSyntaxNode& node);

// These convert their operands, which lie in `temp` and the next if they were computed, and leave the result in
// `temp`. For a comparison, the operation is the test.
TOperand EmitUnary(TCodeWriter& out, IecOperation operation, const TOperand& operand, int temp, const TSyntaxNode& at);
TOperand EmitBinary(TCodeWriter& out, IecOperation operation, TOperand left, TOperand right, int temp,
                    const TSyntaxNode& at);

// The row-major offset, a DINT. Indexes that are all constant are checked against the bounds.
TOperand EmitElementOffset(TCodeWriter& out, const TSyntaxNode& array, std::span<const TNodePtr> indexes, int temp);
TOperand EmitArrayRead(TCodeWriter& out, const TSyntaxNode& array, const TOperand& offset, int temp);
// The value as APUT takes it: a variable of the element type.
TOperand PrepareElementValue(TCodeWriter& out, const TSyntaxNode& array, const TOperand& value, int temp);

// Into a variable, an element, a whole array, or each of a list of them. The value stays as it is.
void EmitStore(TCodeWriter& out, const TSyntaxNode& target, const TOperand& value, int freeTemp);
void GenerateAssign(TCodeWriter& out, const TSyntaxNode& node, int temp);

}  // namespace velmora
