#include "desktop/iec/compiler/optimizer/data_flow.h"

#include <utility>

namespace velmora {

TDataFlow::TDataFlow(const TControlGraph& graph, std::vector<TCommandPlace> bitMeanings)
    : commands{std::move(bitMeanings)} {
    const TBitSet empty{commands.size()};
    nodes.assign(graph.Count(), {empty, empty, empty, empty});
}

// A parent that has not been solved yet is left out, which for Every is to assume that everything holds there.
void TDataFlow::Solve(const TControlGraph& graph, TFlowPaths paths) {
    std::vector<bool> solved(nodes.size());
    TBitSet out;
    for (bool changed = true; changed;) {
        changed = false;
        for (const int node : graph.Order()) {
            TSets& sets = nodes[node];
            bool started = node == 0;
            for (const int parent : graph[node].parents) {
                if (!solved[parent]) continue;
                if (!std::exchange(started, true)) {
                    sets.in = nodes[parent].out;
                } else if (paths == TFlowPaths::Every) {
                    sets.in.Intersect(nodes[parent].out);
                } else {
                    sets.in.Unite(nodes[parent].out);
                }
            }
            out = sets.in;
            out.Subtract(sets.kill);
            out.Unite(sets.gen);
            changed |= !solved[node] || out != sets.out;
            solved[node] = true;
            sets.out = out;
        }
    }
}

}  // namespace velmora
