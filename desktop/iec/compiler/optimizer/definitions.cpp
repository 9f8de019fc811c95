#include "desktop/iec/compiler/optimizer/definitions.h"

#include "platform/base/format.h"

namespace velmora {

TDefinitions::TDefinitions(const TControlGraph& graph, TEffects& effects, TCompileObserver& observer)
    : graph_{graph}, observer_{observer} {
    for (const TCommandPlace place : graph.Places(graph.Order())) {
        for (const TLocation written : effects.Of(graph[place]).writes) writers_[written].push_back(place);
    }
}

// The uses of one variable are asked about together, so the last solution is the one worth keeping.
const TDataFlow& TDefinitions::ComputeForVar(TLocation variable) {
    if (solved_ && solvedVariable_ == variable) return *solved_;
    std::vector<TCommandPlace> definitions = writers_[variable];
    const std::size_t entryValue = definitions.size();
    definitions.emplace_back();

    TBitSet all{definitions.size()};
    for (std::size_t bit = 0; bit <= entryValue; ++bit) all.Include(bit);
    TDataFlow& flow = solved_.emplace(graph_, definitions);
    solvedVariable_ = variable;
    for (std::size_t bit = 0; bit < entryValue; ++bit) {
        if (definitions[bit + 1].node == definitions[bit].node) continue;
        flow.nodes[definitions[bit].node].gen.Include(bit);
        flow.nodes[definitions[bit].node].kill = all;
    }
    flow.nodes[0].in.Include(entryValue);
    flow.Solve(graph_, TFlowPaths::Any);
    return flow;
}

bool TDefinitions::ReachesAlone(TLocation variable, TCommandPlace definition, TCommandPlace use) {
    std::optional<TCommandPlace> nearest;
    for (const TCommandPlace writer : writers_[variable]) {
        if (writer.node == use.node && writer.index < use.index) nearest = writer;
    }
    if (nearest) return nearest == definition;

    const TDataFlow& flow = ComputeForVar(variable);
    const VmAddress address = graph_[definition].dst.Address();
    observer_.ShowDataFlow(Format("Definitions for var[%d:%d]", address.segment, address.index), graph_, flow);
    const TBitSet& reaching = flow.nodes[use.node].in;
    return reaching.Count() == 1 && reaching.Has(std::ranges::find(flow.commands, definition) - flow.commands.begin());
}

}  // namespace velmora
