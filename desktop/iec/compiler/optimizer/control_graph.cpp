#include "desktop/iec/compiler/optimizer/control_graph.h"

#include <algorithm>
#include <unordered_map>

namespace velmora {

std::vector<int> TControlNode::Successors() const {
    std::vector<int> successors;
    if (target != kNoNode) successors.push_back(target);
    if (next != kNoNode && next != target) successors.push_back(next);
    return successors;
}

TControlGraph::TControlGraph(const TCommandList& code) {
    BuildNodes(code);
    BuildEdges();
    NumberDepthFirst();
    for (const int node : order_) {
        for (const int successor : nodes_[node].Successors()) nodes_[successor].parents.push_back(node);
    }
}

void TControlGraph::BuildNodes(const TCommandList& code) {
    bool open = false;
    for (const TCommand& command : code) {
        if (!open || command.label != 0) nodes_.emplace_back();
        nodes_.back().commands.push_back(command);
        open = !HasJumpTarget(command) && command.opcode != VmOpcode::Ret;
    }
}

void TControlGraph::BuildEdges() {
    std::unordered_map<std::int32_t, int> byLabel;
    for (int node = 0; node < Count(); ++node) byLabel.emplace(nodes_[node].commands.front().label, node);

    for (int node = 0; node < Count(); ++node) {
        const TCommand& last = nodes_[node].commands.back();
        const auto target = HasJumpTarget(last) ? byLabel.find(JumpTarget(last)) : byLabel.end();
        if (target != byLabel.end()) nodes_[node].target = target->second;
        const bool goesOn = last.opcode != VmOpcode::Jmp && last.opcode != VmOpcode::Ret;
        if (goesOn && node + 1 < Count()) nodes_[node].next = node + 1;
    }
}

// Without recursion: a path is as long as the program.
void TControlGraph::NumberDepthFirst() {
    if (nodes_.empty()) return;
    std::vector<bool> visited(nodes_.size());
    std::vector<int> path{0};
    visited[0] = true;
    while (!path.empty()) {
        const std::vector<int> successors = nodes_[path.back()].Successors();
        const auto fresh = std::ranges::find_if(successors, [&](int node) { return !visited[node]; });
        if (fresh != successors.end()) {
            visited[*fresh] = true;
            path.push_back(*fresh);
        } else {
            order_.push_back(path.back());
            path.pop_back();
        }
    }
    std::ranges::reverse(order_);
    for (int orderNo = 0; orderNo < std::ssize(order_); ++orderNo) nodes_[order_[orderNo]].orderNo = orderNo;
}

std::vector<TCommandPlace> TControlGraph::Places(const std::vector<int>& nodes) const {
    std::vector<TCommandPlace> places;
    for (const int node : nodes) {
        for (int index = 0; index < std::ssize(nodes_[node].commands); ++index) places.push_back({node, index});
    }
    return places;
}

void TControlGraph::DeleteUnreachableCode() {
    for (TControlNode& node : nodes_) {
        if (!node.IsReachable()) std::ranges::for_each(node.commands, ClearCommand);
    }
}

TCommandList TControlGraph::Flatten() const {
    TCommandList code;
    for (const TControlNode& node : nodes_) code.insert(code.end(), node.commands.begin(), node.commands.end());
    return code;
}

}  // namespace velmora
