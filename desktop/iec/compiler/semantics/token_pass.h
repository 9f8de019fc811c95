// The passes between the parser and the tree builder. They work on the tokens of a unit that the grammar has
// accepted, and report every fault that they find before they fail.
#pragma once

#include <cstddef>
#include <vector>

#include "desktop/iec/compiler/core/compiler.h"
#include "desktop/iec/compiler/semantics/token_record.h"

namespace velmora {

struct TTokenPassResult {
    bool ok = true;
    std::vector<std::size_t> blockTypeCalls;  // where the list calls a block by the name of its type; seldom any
};

// Leaves the statements only, with names bound, literals read, qualifiers dropped and unary minus told from binary.
// It also sets the unit's endPos.
TTokenPassResult RunSemanticTokenPass(TUnitScope scope, TTokenList& tokens);

// A function has no state: it calls no block and touches no global variable and no point.
bool CheckFunctionRestrictions(TUnitScope scope, const TTokenList& tokens);

// Every call of a block by the name of its type gets an instance of its own. The pass names them, so that a large
// unit's list is not read through once more for the few it has.
void CreateHiddenBlockInstances(TUnitScope scope, TTokenList& tokens, const std::vector<std::size_t>& blockTypeCalls);

}  // namespace velmora
