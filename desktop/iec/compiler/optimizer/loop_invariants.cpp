#include "desktop/iec/compiler/optimizer/loop_invariants.h"

#include <unordered_set>

#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/compiler/optimizer/definitions.h"
#include "desktop/iec/compiler/optimizer/natural_loops.h"

namespace velmora {
namespace {

struct TMotion {
    int head;
    std::vector<int> entries;  // the nodes outside the loop that jump to its head
    std::vector<TCommandPlace> invariants;
};

class TLoopAnalysis {
public:
    TLoopAnalysis(const TControlGraph& graph, const TNaturalLoop& loop, TEffects& effects)
        : graph_{graph}, loop_{loop}, effects_{effects}, members_{loop.nodes.begin(), loop.nodes.end()} {
        for (const int node : loop.nodes) {
            const auto outside = [this](int successor) { return !members_.contains(successor); };
            if (std::ranges::any_of(graph[node].Successors(), outside)) exits_.push_back(node);
        }
        for (const TCommandPlace place : graph.Places(loop.nodes)) {
            const TAccesses accesses = effects.Of(graph[place]);
            for (const TLocation location : accesses.reads) usage_[location].readers.push_back(place);
            for (const TLocation location : accesses.writes) ++usage_[location].writes;
        }
    }

    TMotion Plan(const TDomTree& dominators, TDefinitions& definitions) {
        TMotion motion{.head = loop_.head, .entries = {}, .invariants = {}};
        for (const int parent : graph_[loop_.head].parents) {
            if (members_.contains(parent)) {
                // Code put before the head would still be inside a loop that falls into it.
                if (graph_[parent].next == loop_.head) return motion;
            } else if (graph_[parent].target == loop_.head) {
                motion.entries.push_back(parent);
            }
        }
        // In depth-first order a command comes after those that it depends on, so one walk finds them all.
        for (const TCommandPlace place : graph_.Places(loop_.nodes)) {
            if (!IsInvariant(graph_[place]) || !RunsBeforeEveryExit(place, dominators)) continue;
            if (!IsOnlySourceOfItsVariable(place, definitions)) continue;
            usage_[LocationOf(graph_[place].dst)].writes = 0;
            motion.invariants.push_back(place);
        }
        return motion;
    }

private:
    struct TUsage {
        int writes = 0;  // by commands that stay in the loop
        std::vector<TCommandPlace> readers;
    };

    bool IsInvariant(const TCommand& command) {
        if (!IsValueCommand(command.opcode) && command.opcode != VmOpcode::Aget) return false;
        return std::ranges::all_of(effects_.Of(command).reads,
                                   [this](TLocation read) { return usage_[read].writes == 0; });
    }

    bool RunsBeforeEveryExit(TCommandPlace place, const TDomTree& dominators) const {
        return std::ranges::all_of(exits_, [&](int exit) { return dominators.Dominates(place.node, exit); });
    }

    // Nothing else in the loop assigns the variable, and nothing there sees the value that it had before.
    bool IsOnlySourceOfItsVariable(TCommandPlace place, TDefinitions& definitions) {
        const TLocation variable = LocationOf(graph_[place].dst);
        const TUsage& usage = usage_[variable];
        const auto seesIt = [&](TCommandPlace reader) { return definitions.ReachesAlone(variable, place, reader); };
        return usage.writes == 1 && std::ranges::all_of(usage.readers, seesIt);
    }

    const TControlGraph& graph_;
    const TNaturalLoop& loop_;
    TEffects& effects_;
    std::unordered_set<int> members_;
    std::vector<int> exits_;
    std::unordered_map<TLocation, TUsage> usage_;
};

// A loop that shares nodes with one that is about to change waits for the next graph.
std::vector<TMotion> PlanMotions(TCompileObserver& observer, const TControlGraph& graph, TEffects& effects) {
    const TDomTree dominators{graph};
    observer.ShowDominatorTree("Dominator Tree", graph, dominators);
    const std::vector<TNaturalLoop> loops = FindNaturalLoops(graph, dominators);
    observer.ShowLoops("Natural Loops", loops);
    observer.ShowLoopTree("Loops Tree", loops);

    TDefinitions definitions{graph, effects, observer};
    std::vector<bool> changing(graph.Count());
    std::vector<TMotion> motions;
    for (const TNaturalLoop& loop : loops) {
        if (std::ranges::any_of(loop.nodes, [&](int node) { return changing[node]; })) continue;
        TMotion motion = TLoopAnalysis{graph, loop, effects}.Plan(dominators, definitions);
        if (motion.invariants.empty()) continue;
        for (const int node : loop.nodes) changing[node] = true;
        motions.push_back(std::move(motion));
    }
    return motions;
}

// The loop's own jumps keep the head's label, and so skip the moved code.
void MoveInvariants(TCompiler& compiler, TControlGraph& graph, const TMotion& motion) {
    compiler.observer.ShowInvariants("Invariant Expressions After Rule3", graph, motion.invariants);
    TCommandList moved;
    for (const TCommandPlace place : motion.invariants) {
        moved.push_back(graph[place]);
        moved.back().label = 0;
        ClearCommand(graph[place]);
    }
    if (!motion.entries.empty()) moved.front().label = compiler.NewLabel();
    for (const int entry : motion.entries) SetJumpTarget(graph[entry].commands.back(), moved.front().label);
    TCommandList& head = graph[motion.head].commands;
    head.insert(head.begin(), moved.begin(), moved.end());
}

}  // namespace

bool OptimizeLoops(TUnitScope scope, TControlGraph& graph, TEffects& effects) {
    const std::vector<TMotion> motions = PlanMotions(scope.compiler.observer, graph, effects);
    for (const TMotion& motion : motions) MoveInvariants(scope.compiler, graph, motion);
    scope.compiler.observer.ShowCode("Code After Loop Optimization", graph.Flatten());
    return !motions.empty();
}

}  // namespace velmora
