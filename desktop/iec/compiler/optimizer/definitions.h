// Reaching definitions, worked out for one variable at a time. The value that a variable has when the unit
// starts is a definition too. The graph must not change meanwhile.
#pragma once

#include <optional>
#include <unordered_map>

#include "desktop/iec/compiler/optimizer/data_flow.h"
#include "desktop/iec/compiler/optimizer/effects.h"

namespace velmora {

class TDefinitions {
public:
    TDefinitions(const TControlGraph& graph, TEffects& effects, TCompileObserver& observer);

    // The use sees no other value of the variable than this definition's.
    bool ReachesAlone(TLocation variable, TCommandPlace definition, TCommandPlace use);

private:
    const TDataFlow& ComputeForVar(TLocation variable);

    const TControlGraph& graph_;
    TCompileObserver& observer_;
    std::unordered_map<TLocation, std::vector<TCommandPlace>> writers_;
    TLocation solvedVariable_ = 0;
    std::optional<TDataFlow> solved_;
};

}  // namespace velmora
