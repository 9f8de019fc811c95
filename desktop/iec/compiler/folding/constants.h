// What the folding of operators and of calls share: tests on operands, and computing with constants.
// The values come from the virtual machine. What it would compute from a fault is refused here with an error.
#pragma once

#include <string_view>

#include "desktop/iec/compiler/tree/syntax_node.h"
#include "desktop/iec/model/values/operations.h"

namespace velmora {

// The error is already listed. It ends the folding of one expression.
struct EFoldingFailed {};
[[noreturn]] void FailFolding(std::string_view text, const TSyntaxNode& at);

// Zero and one are exact.
bool IsConstant(const TSyntaxNode& node);
bool IsZeroConstant(const TSyntaxNode& node);
bool IsOneConstant(const TSyntaxNode& node);
bool IsAllOnesConstant(const TSyntaxNode& node);

bool IsIntegerVariable(const TSyntaxNode& node);
bool IsIntegerOrBoolVariable(const TSyntaxNode& node);
// Elements are the same if their indexes are equal constants or the same variables.
bool SameVariableRef(const TSyntaxNode& a, const TSyntaxNode& b);

// Of a constant of an integer type.
std::int32_t IntegerOf(const TSyntaxNode& constant);
// The type of the value that the node holds: DINT for an enumeration or subrange.
IecTypeNo ValueTypeOf(const TSyntaxNode& node);
// `input` counts the arguments of a call from 1, for the messages.
void ConvertConstNode(IecTypeNo typeNo, TNodePtr& constant, int input = 0);

// These make what can replace `node`: it has the node's type and position.
TNodePtr ConstantFor(const TSyntaxNode& node, const TIecValue& value);
TNodePtr ZeroFor(const TSyntaxNode& node);
// Detaches the operand. Null if it is of another type, in which the enclosing operation would then compute.
TNodePtr OperandFor(const TSyntaxNode& node, TNodePtr& operand);

// All operands are constants; an error is reported at `at`.
TNodePtr EvaluateUnary(IecOperation operation, const TSyntaxNode& operand, const TSyntaxNode& at);
TNodePtr EvaluateBinary(IecOperation operation, const TSyntaxNode& first, const TSyntaxNode& second,
                        const TSyntaxNode& at);
bool EvaluateTest(IecOperation test, const TSyntaxNode& first, const TSyntaxNode& second, const TSyntaxNode& at);

// Whether a test, TestEq to TestGe, holds for equal operands.
bool HoldsForEqual(IecOperation test);

}  // namespace velmora
