// The dominators of a control graph, and the loops that they reveal: one for each edge that leads back to a node
// which dominates its source.
#pragma once

#include <vector>

#include "desktop/iec/compiler/optimizer/control_graph.h"

namespace velmora {

// Of the reachable nodes.
class TDomTree {
public:
    explicit TDomTree(const TControlGraph& graph);

    int Parent(int node) const { return items_[node].parent; }  // the entry is its own
    // Every path from the entry to `node` passes `dominator`. A node dominates itself.
    bool Dominates(int dominator, int node) const;

private:
    struct TItem {
        int parent = kNoNode;
        int first = 0;  // a subtree has the numbers from `first` on
        int size = 1;
    };

    void FindParents(const TControlGraph& graph);
    int CommonAncestor(const TControlGraph& graph, int a, int b) const;
    void NumberSubtrees(const TControlGraph& graph);

    std::vector<TItem> items_;
};

struct TNaturalLoop {
    int head = kNoNode;
    int tail = kNoNode;
    std::vector<int> nodes;  // in depth-first order, so the head first
};

// A loop comes after those nested in it. None at all if a cycle of the graph has more than one way in.
std::vector<TNaturalLoop> FindNaturalLoops(const TControlGraph& graph, const TDomTree& dominators);

}  // namespace velmora
