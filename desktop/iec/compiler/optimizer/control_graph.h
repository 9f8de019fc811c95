// A unit's commands divided into basic blocks, with the edges between them. Nodes are numbered in the order of the
// code; the analyses walk the reachable ones in depth-first order and never see the others.
#pragma once

#include <compare>
#include <vector>

#include "desktop/iec/compiler/commands/command.h"

namespace velmora {

inline constexpr int kNoNode = -1;

struct TControlNode {
    TCommandList commands;     // only the first may have a label, and only the last may jump
    int target = kNoNode;      // of its jump
    int next = kNoNode;        // that it may fall into
    std::vector<int> parents;  // the reachable ones, each once
    int orderNo = kNoNode;     // its place in the depth-first order

    bool IsReachable() const { return orderNo != kNoNode; }
    std::vector<int> Successors() const;
};

// Where a command stands in a graph.
struct TCommandPlace {
    int node = kNoNode;
    int index = 0;

    auto operator<=>(const TCommandPlace&) const = default;
};

class TControlGraph {
public:
    // A jump to a label that is not there has no edge.
    explicit TControlGraph(const TCommandList& code);

    int Count() const { return static_cast<int>(nodes_.size()); }
    TControlNode& operator[](int node) { return nodes_[node]; }
    const TControlNode& operator[](int node) const { return nodes_[node]; }
    TCommand& operator[](TCommandPlace place) { return nodes_[place.node].commands[place.index]; }
    const TCommand& operator[](TCommandPlace place) const { return nodes_[place.node].commands[place.index]; }

    // Reverse postorder: the entry first, and every node after those that dominate it.
    const std::vector<int>& Order() const { return order_; }
    // The commands of these nodes, node after node.
    std::vector<TCommandPlace> Places(const std::vector<int>& nodes) const;

    void DeleteUnreachableCode();  // makes NOPs of it
    TCommandList Flatten() const;

private:
    void BuildNodes(const TCommandList& code);
    void BuildEdges();
    void NumberDepthFirst();

    std::vector<TControlNode> nodes_;
    std::vector<int> order_;
};

}  // namespace velmora
