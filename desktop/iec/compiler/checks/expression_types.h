// What the parts of type verification ask of each other; verify_types.h is its face.
// Each function types the expressions that it is given.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// True for a node that is no array element.
bool VerifyIndexes(TUnitScope scope, TSyntaxNode& variable);
// Reports a mismatch at the operand that causes it.
bool CheckAssignType(TUnitScope scope, TSyntaxNode& expression, IecTypeNo expectedType);

// A mismatch is the caller's to report.
bool CheckInArgType(TUnitScope scope, TSyntaxNode& argument, IecTypeNo parameterType);
bool VerifyUnitCall(TUnitScope scope, TSyntaxNode& node);

// What some library functions demand beyond the types of their parameters. The arguments have been verified.
bool CheckLibraryCall(TUnitScope scope, TSyntaxNode& node);

// Whether a value of the one type may be stored in a variable of the other; false if either is unknown.
bool IsAssignable(const TCompileTypes& types, IecTypeNo source, IecTypeNo target);

}  // namespace velmora
