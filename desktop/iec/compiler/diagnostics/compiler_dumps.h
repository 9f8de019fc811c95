// The compiler's intermediate results as text for whoever develops it: syntax trees, the call tree, listings, the
// control graph, dominators, loops, data-flow sets and data segments. Each dump is guarded by one of nine switches,
// fixed when the program is built and all off unless the build turns them on (VELMORA_COMPILER_DUMPS); the
// observer hands a dump whose switch is on to a window, which shows it and lets the compilation go on when closed.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/compiler/core/observer.h"

namespace velmora {

enum class TDumpSwitch {
    DebugConstFolding,
    DebugSyntaxTrees,
    DebugCallTree,
    DebugDominatorTree,
    DebugDataFlow,
    DebugCode,
    DebugControlGraph,
    DebugLoops,
    DebugDataSegments,
};
inline constexpr std::size_t kDumpSwitchCount = 9;

// The switches as the build set them; a test may change them.
std::bitset<kDumpSwitchCount>& CompilerDumpSwitches();
bool IsDumpOn(TDumpSwitch dump);

// An entry of a dumped tree, with those nested below it.
struct TDumpItem {
    std::string text;
    std::vector<TDumpItem> children;
};

std::vector<TDumpItem> SyntaxTreeDump(const TSyntaxNode& root);
std::vector<TDumpItem> CallTreeDump(const TCompileUnitRec& root);
std::vector<TDumpItem> DominatorTreeDump(const TControlGraph& graph, const TDomTree& tree);
std::vector<std::string> CodeDump(const TCommandList& code);
std::vector<std::string> ControlGraphDump(const TControlGraph& graph);
std::vector<std::string> NaturalLoopsDump(const std::vector<TNaturalLoop>& loops);
// A loop comes after those nested in it, as the loop search gives them.
std::vector<TDumpItem> LoopTreeDump(const std::vector<TNaturalLoop>& loops);
std::vector<std::string> InvariantsDump(const TControlGraph& graph, const std::vector<TCommandPlace>& invariants);
std::vector<std::string> ExpressionsDump(const TControlGraph& graph, const TDataFlow& flow);
std::vector<std::string> DefinitionsDump(const TControlGraph& graph, const TDataFlow& flow);
// The definitions of every variable that reach each node, one bit per command in graph order: a value or test
// command that writes a variable defines it, and the last such command of a node is the one that leaves it.
TDataFlow ReachingDefinitions(const TControlGraph& graph);
std::vector<std::string> DataSegmentDump(const TDataSegment& segment);
std::vector<std::string> DataSegmentListDump(const TCompiler& compiler);
// A tree as lines, each indented by a tab for its level.
std::vector<std::string> DumpItemLines(const std::vector<TDumpItem>& items);

// Where the dumps are shown; each call waits until the user has closed the window.
class IDumpWindow {
public:
    virtual ~IDumpWindow() = default;
    virtual void ShowTree(std::string_view caption, const std::vector<TDumpItem>& items) = 0;
    virtual void ShowText(std::string_view caption, const std::vector<std::string>& lines) = 0;
};

class TDumpObserver : public TCompileObserver {
public:
    explicit TDumpObserver(IDumpWindow& window) : window_{window} {}

    void ShowSyntaxTree(std::string_view caption, const TSyntaxNode& node) override;
    void ShowCallTree(std::string_view caption, const TCompileUnitRec& root) override;
    void ShowCode(std::string_view caption, const TCommandList& code) override;
    void ShowControlGraph(std::string_view caption, const TControlGraph& graph) override;
    void ShowDominatorTree(std::string_view caption, const TControlGraph& graph, const TDomTree& tree) override;
    void ShowLoops(std::string_view caption, const std::vector<TNaturalLoop>& loops) override;
    void ShowLoopTree(std::string_view caption, const std::vector<TNaturalLoop>& loops) override;
    void ShowInvariants(std::string_view caption, const TControlGraph& graph,
                        const std::vector<TCommandPlace>& invariants) override;
    void ShowDataFlow(std::string_view caption, const TControlGraph& graph, const TDataFlow& flow) override;
    void ShowDataSegment(std::string_view caption, const TDataSegment& segment) override;
    void ShowDataSegmentList(std::string_view caption, const TCompiler& compiler) override;

private:
    IDumpWindow& window_;
};

}  // namespace velmora
