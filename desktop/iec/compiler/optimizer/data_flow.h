// Forward data flow over a control graph: which of a list of commands still hold at the entry of each node.
// Available expressions and reaching definitions are both solved here.
#pragma once

#include <vector>

#include "desktop/iec/compiler/optimizer/bit_set.h"
#include "desktop/iec/compiler/optimizer/control_graph.h"

namespace velmora {

enum class TFlowPaths { Any, Every };

struct TDataFlow {
    struct TSets {
        TBitSet in;
        TBitSet out;
        TBitSet gen;
        TBitSet kill;
    };

    // All sets are empty.
    TDataFlow(const TControlGraph& graph, std::vector<TCommandPlace> bitMeanings);

    // From `gen` and `kill`, and the entry's `in` as what holds when the unit starts.
    void Solve(const TControlGraph& graph, TFlowPaths paths);

    std::vector<TCommandPlace> commands;  // what each bit stands for
    std::vector<TSets> nodes;
};

}  // namespace velmora
