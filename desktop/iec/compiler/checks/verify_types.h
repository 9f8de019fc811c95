// Type verification: it gives every expression of a tree its type, and checks assignments, conditions, indexes and
// the arguments of calls. It goes on after an error, so one run reports all of a unit's. It may run more than once.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

bool VerifyTypes(TUnitScope scope, TNodeList& statements);

// Records the type in the node and in every node below it.
bool TypeOfExpression(TUnitScope scope, TSyntaxNode& node);

// Hints at functions whose result is thrown away.
void CheckProcedureCalls(const TNodeList& statements);

}  // namespace velmora
