// What a command reads and writes, with all that its operands do not show: the variables of a push or pop, the
// timer of a timer command, and the globals that a called block touches. An array counts as one place.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// A variable or an array of either segment.
using TLocation = std::uint64_t;

TLocation LocationOf(const TOperand& operand);

struct TAccesses {
    std::vector<TLocation> reads;
    std::vector<TLocation> writes;
};

class TEffects {
public:
    explicit TEffects(TUnitScope scope) : scope_{scope} {}

    TAccesses Of(const TCommand& command) { return Of(command, scope_); }

private:
    TAccesses Of(const TCommand& command, TUnitScope scope);
    const TAccesses& GlobalsOf(TCompileUnitRec& callee);

    TUnitScope scope_;
    std::unordered_map<const TCompileUnitRec*, TAccesses> globals_;
};

}  // namespace velmora
