#include "desktop/iec/compiler/optimizer/natural_loops.h"

#include <algorithm>

namespace velmora {
namespace {

// The head, and all that reaches the tail without passing it.
TNaturalLoop CollectLoop(const TControlGraph& graph, int head, int tail) {
    TNaturalLoop loop{.head = head, .tail = tail, .nodes = {head}};
    std::vector<bool> taken(graph.Count());
    taken[head] = true;
    for (std::vector<int> pending{tail}; !pending.empty();) {
        const int node = pending.back();
        pending.pop_back();
        if (taken[node]) continue;
        taken[node] = true;
        loop.nodes.push_back(node);
        pending.insert(pending.end(), graph[node].parents.begin(), graph[node].parents.end());
    }
    std::ranges::sort(loop.nodes, {}, [&](int node) { return graph[node].orderNo; });
    return loop;
}

}  // namespace

TDomTree::TDomTree(const TControlGraph& graph) : items_(graph.Count()) {
    if (items_.empty()) return;
    FindParents(graph);
    NumberSubtrees(graph);
}

void TDomTree::FindParents(const TControlGraph& graph) {
    items_[0].parent = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (const int node : graph.Order()) {
            if (node == 0) continue;
            int dominator = kNoNode;
            for (const int parent : graph[node].parents) {
                if (Parent(parent) == kNoNode) continue;
                dominator = dominator == kNoNode ? parent : CommonAncestor(graph, dominator, parent);
            }
            changed |= dominator != Parent(node);
            items_[node].parent = dominator;
        }
    }
}

int TDomTree::CommonAncestor(const TControlGraph& graph, int a, int b) const {
    while (a != b) {
        int& later = graph[a].orderNo > graph[b].orderNo ? a : b;
        later = Parent(later);
    }
    return a;
}

void TDomTree::NumberSubtrees(const TControlGraph& graph) {
    const std::vector<int>& order = graph.Order();
    for (std::size_t place = order.size() - 1; place > 0; --place) {
        items_[Parent(order[place])].size += items_[order[place]].size;
    }
    std::vector<int> given(items_.size(), 1);
    for (std::size_t place = 1; place < order.size(); ++place) {
        TItem& item = items_[order[place]];
        item.first = items_[item.parent].first + given[item.parent];
        given[item.parent] += item.size;
    }
}

bool TDomTree::Dominates(int dominator, int node) const {
    const int offset = items_[node].first - items_[dominator].first;
    return offset >= 0 && offset < items_[dominator].size;
}

std::vector<TNaturalLoop> FindNaturalLoops(const TControlGraph& graph, const TDomTree& dominators) {
    std::vector<TNaturalLoop> loops;
    for (const int node : graph.Order()) {
        for (const int successor : graph[node].Successors()) {
            if (graph[successor].orderNo > graph[node].orderNo) continue;
            if (!dominators.Dominates(successor, node)) return {};
            loops.push_back(CollectLoop(graph, successor, node));
        }
    }
    std::ranges::stable_sort(loops, {}, [](const TNaturalLoop& loop) { return loop.nodes.size(); });
    return loops;
}

}  // namespace velmora
