// What a name denotes in the unit that is being compiled. Each resolver is true if it knows the token's name, and has
// then rewritten the token; it reports nothing.
#pragma once

#include "desktop/iec/compiler/core/compiler.h"
#include "desktop/iec/compiler/semantics/token_record.h"

namespace velmora {

// Before parsing: gives an identifier the code of what it names, the nearest scope first. One that stays
// T_IDENTIFIER is the name of a parameter, or unknown.
void ClassifyIdentifier(TUnitScope scope, TTokenRecord& token);

// A variable of a block type becomes a call of that instance.
bool ResolveUnitSegmentVar(TUnitScope scope, TTokenRecord& token);
bool ResolveGlobalSegmentVar(TUnitScope scope, TTokenRecord& token);

// A constant that is bound to a point becomes a read-only variable, a new one for every reference.
bool ResolveLocalConst(TUnitScope scope, TTokenRecord& token);
bool ResolveGlobalConst(TUnitScope scope, TTokenRecord& token);
bool ResolveEmbeddedConst(TUnitScope scope, TTokenRecord& token);
bool ResolveEnumElement(TUnitScope scope, TTokenRecord& token);

// A function's result is no parameter.
bool ResolveCallParamName(const TCustomUnitTemplate& callee, TTokenRecord& token);

}  // namespace velmora
