// Where the compiler shows its intermediate results to whoever develops it, such as a diagnostic window.
// A compilation has at most one observer, and waits while it is called.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/iec/compiler/commands/command.h"

namespace velmora {

class TCompiler;
class TControlGraph;
class TDataSegment;
class TDomTree;
struct TCommandPlace;
struct TCompileUnitRec;
struct TDataFlow;
struct TNaturalLoop;
struct TSyntaxNode;

class TCompileObserver {
public:
    virtual ~TCompileObserver() = default;

    virtual void ShowSyntaxTree(std::string_view /*caption*/, const TSyntaxNode& /*node*/) {}
    virtual void ShowCallTree(std::string_view /*caption*/, const TCompileUnitRec& /*root*/) {}
    virtual void ShowCode(std::string_view /*caption*/, const TCommandList& /*code*/) {}
    virtual void ShowControlGraph(std::string_view /*caption*/, const TControlGraph& /*graph*/) {}
    virtual void ShowDominatorTree(std::string_view /*caption*/, const TControlGraph& /*graph*/,
                                   const TDomTree& /*tree*/) {}
    virtual void ShowLoops(std::string_view /*caption*/, const std::vector<TNaturalLoop>& /*loops*/) {}
    // The same loops, each below the one that it is nested in.
    virtual void ShowLoopTree(std::string_view /*caption*/, const std::vector<TNaturalLoop>& /*loops*/) {}
    // The commands of a loop found invariant, by the node that holds each of them.
    virtual void ShowInvariants(std::string_view /*caption*/, const TControlGraph& /*graph*/,
                                const std::vector<TCommandPlace>& /*invariants*/) {}
    virtual void ShowDataFlow(std::string_view /*caption*/, const TControlGraph& /*graph*/, const TDataFlow& /*flow*/) {
    }
    virtual void ShowDataSegment(std::string_view /*caption*/, const TDataSegment& /*segment*/) {}
    virtual void ShowDataSegmentList(std::string_view /*caption*/, const TCompiler& /*compiler*/) {}
};

}  // namespace velmora
