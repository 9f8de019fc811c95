#include "desktop/iec/compiler/diagnostics/compiler_dumps.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "desktop/iec/compiler/commands/instruction_set.h"
#include "desktop/iec/compiler/commands/listing.h"
#include "desktop/iec/compiler/core/compiler.h"
#include "desktop/iec/compiler/optimizer/data_flow.h"
#include "desktop/iec/compiler/optimizer/natural_loops.h"
#include "desktop/iec/compiler/tree/syntax_node.h"
#include "desktop/iec/model/language/tokens.h"
#include "desktop/iec/model/language/type_numbers.h"
#include "desktop/iec/model/units/unit_template.h"
#include "desktop/iec/model/values/value_text.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {

std::bitset<kDumpSwitchCount>& CompilerDumpSwitches() {
#ifdef VELMORA_COMPILER_DUMPS
    static std::bitset<kDumpSwitchCount> switches{VELMORA_COMPILER_DUMPS};
#else
    static std::bitset<kDumpSwitchCount> switches;
#endif
    return switches;
}

bool IsDumpOn(TDumpSwitch dump) {
    return CompilerDumpSwitches().test(static_cast<std::size_t>(dump));
}

namespace {

class TSyntaxDump {
public:
    TDumpItem Node(const TSyntaxNode& node) {
        const int id = node.id;
        TDumpItem item;
        switch (node.nodeClass) {
            case TNodeClass::StatementList:
                item.text = Format("STATEMENT_LIST (%d)", id);
                for (const TNodePtr& statement : node.body) Add(item, statement);
                break;
            case TNodeClass::OutList:
                item.text = Format("OUT_PARAM_LIST (%d)", id);
                for (const TNodePtr& output : node.body) Add(item, output);
                break;
            case TNodeClass::Operation:
                item.text = Format("%s (%d)", GetDictionary().GetTokenName(node.code).value_or("?"), id);
                Add(item, node.left);
                Add(item, node.right);
                break;
            case TNodeClass::Assign:
            case TNodeClass::Move:
                item.text = Format(node.Is(TNodeClass::Assign) ? ":= (%d)" : "MOVE (%d)", id);
                Add(item, node.left);
                Add(item, node.right);
                break;
            case TNodeClass::Const:
                item.text = Format("CONST %s TYPE %s (%d)", TypedValueToStr(node.typeNo, node.value),
                                   IecTypeName(node.typeNo), id);
                break;
            case TNodeClass::Var: VarNode(node, id, item); break;
            case TNodeClass::Unit:
                // The callee's name, also for a block called by its instance.
                item.text = Format("%s (%d)",
                                   node.call.callee != nullptr ? node.call.callee->UnitName() : node.source.token, id);
                Numbered(item, "IN_PARAM_%d", node.call.inArgs);
                Numbered(item, "OUT_PARAM_%d", node.call.outArgs);
                break;
            case TNodeClass::For: {
                item.text = Format("FOR (%d)", id);
                item.children.push_back({Format("LOOP_VAR VARS[%d:%d]", node.var.segment, node.var.index), {}});
                Labelled(item, "LOOP_FROM", node.loop.from);
                Labelled(item, "LOOP_TO", node.loop.to);
                if (node.loop.step) Labelled(item, "LOOP_STEP", node.loop.step);
                Numbered(item, "LOOP_STATEMENT_%d", node.body);
                break;
            }
            case TNodeClass::While:
                item.text = Format("WHILE (%d)", id);
                Labelled(item, "WHILE_CONDITION", node.condition);
                Numbered(item, "WHILE_STATEMENT_%d", node.body);
                break;
            case TNodeClass::Repeat:
                item.text = Format("REPEAT (%d)", id);
                Numbered(item, "REPEAT_STATEMENT_%d", node.body);
                Labelled(item, "UNTIL_CONDITION", node.condition);
                break;
            case TNodeClass::If: IfNode(node, id, item); break;
            case TNodeClass::Case: CaseNode(node, id, item); break;
            case TNodeClass::Exit: item.text = Format("EXIT (%d)", id); break;
            case TNodeClass::Return: item.text = Format("RETURN (%d)", id); break;
            case TNodeClass::Goto:
                item.text = Format("GOTO (%d)", id);
                if (node.condition) Labelled(item, "GOTO_CONDITION", node.condition);
                break;
            case TNodeClass::GotoLabel: item.text = Format("LABEL %s (%d)", node.source.token, id); break;
            case TNodeClass::ResultOut: item.text = Format("RESULT_OUT (%d)", id); break;
            default: item.text = Format("UNKNOWN_NODE_CLASS %d (%d)", static_cast<int>(node.nodeClass), id); break;
        }
        return item;
    }

private:
    void Add(TDumpItem& parent, const TNodePtr& node) {
        if (node) parent.children.push_back(Node(*node));
    }
    void Labelled(TDumpItem& parent, std::string label, const TNodePtr& node) {
        TDumpItem& entry = parent.children.emplace_back(TDumpItem{std::move(label), {}});
        Add(entry, node);
    }
    void Numbered(TDumpItem& parent, std::string_view format, const TNodeList& nodes) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            Labelled(parent, Format(format, static_cast<int>(i + 1)), nodes[i]);
    }

    void VarNode(const TSyntaxNode& node, int id, TDumpItem& item) {
        item.text = Format("VAR %s TYPE %s", node.source.token, IecTypeName(node.typeNo));
        constexpr std::string_view kIndexMarks[] = {"", " [x]", " [x, y]", " [x, y, z]"};
        const std::size_t indexes = node.var.indexes.size();
        item.text += indexes < std::size(kIndexMarks) ? std::string{kIndexMarks[indexes]} : " [?]";
        if (node.left) item.text += " :=";
        item.text += Format(" (%d)", id);
        Numbered(item, "[Index%d]", node.var.indexes);
        Add(item, node.left);
    }

    void IfNode(const TSyntaxNode& node, int id, TDumpItem& item) {
        item.text = Format("IF (%d)", id);
        Labelled(item, "IF_CONDITION", node.condition);
        Numbered(item, "THEN_STATEMENT_%d", node.body);
        for (std::size_t b = 0; b < node.branches.size(); ++b) {
            const TBranch& branch = node.branches[b];
            const int number = static_cast<int>(b + 1);
            TDumpItem& entry = item.children.emplace_back(TDumpItem{Format("ELSEIF_%d_CONDITION", number), {}});
            Add(entry, branch.condition);
            for (std::size_t s = 0; s < branch.body.size(); ++s)
                Labelled(entry, Format(" ELSEIF_%d_STATEMENT_%d", number, static_cast<int>(s + 1)), branch.body[s]);
        }
        if (!node.elseBody.empty()) {
            TDumpItem& entry = item.children.emplace_back(TDumpItem{"ELSE", {}});
            Numbered(entry, "ELSE_STATEMENT_%d", node.elseBody);
        }
    }

    void CaseNode(const TSyntaxNode& node, int id, TDumpItem& item) {
        item.text = Format("CASE (%d)", id);
        Labelled(item, "CASE_CONDITION", node.condition);
        for (std::size_t b = 0; b < node.branches.size(); ++b) {
            const TBranch& branch = node.branches[b];
            const int number = static_cast<int>(b + 1);
            TDumpItem& entry = item.children.emplace_back(TDumpItem{Format("CASE_INTERVAL_%d", number), {}});
            std::string ranges;
            for (const TCaseRange& range : branch.ranges)
                ranges += Format(ranges.empty() ? "%d .. %d" : ", %d .. %d", range.low, range.high);
            TDumpItem& rangeItem = entry.children.emplace_back(TDumpItem{ranges, {}});
            for (std::size_t s = 0; s < branch.body.size(); ++s) {
                Labelled(rangeItem, Format("CASE_INTERVAL_%d_STATEMENT_%d", number, static_cast<int>(s + 1)),
                         branch.body[s]);
            }
        }
        Numbered(item, "CASE_ELSE_STATEMENT_%d", node.elseBody);
    }
};

void AddCallItem(const TCompileUnitRec& unit, int& number, std::vector<TDumpItem>& items) {
    TDumpItem& item = items.emplace_back();
    const std::string segment =
        unit.localDS.Count() > 0 || !unit.localDS.Name().empty() ? unit.localDS.Name() : "Global";
    item.text = Format("%d: %s DS --> %s", ++number, unit.name, segment);
    for (const TCalleeRef& callee : unit.callees) {
        if (callee.unit != nullptr) AddCallItem(*callee.unit, number, item.children);
    }
}

void AddLines(const std::vector<TDumpItem>& tree, int level, std::vector<std::string>& lines) {
    for (const TDumpItem& item : tree) {
        lines.push_back(std::string(static_cast<std::size_t>(level), '\t') + item.text);
        AddLines(item.children, level + 1, lines);
    }
}

void AddSetLines(const TControlGraph& graph, const TDataFlow& flow, const TBitSet& set,
                 std::vector<std::string>& lines) {
    for (std::size_t bit = 0; bit < flow.commands.size(); ++bit) {
        // A definitions flow ends with the value a variable has on entry, which stands at no command.
        const TCommandPlace place = flow.commands[bit];
        const bool held = place.node >= 0 && place.node < graph.Count() && place.index >= 0 &&
                          static_cast<std::size_t>(place.index) < graph[place.node].commands.size();
        if (set.Has(bit) && held)
            lines.push_back(Format("%3d: %s", static_cast<int>(bit + 1), CommandRecordToText(graph[place])));
    }
}

std::vector<int> SortedNodes(const TNaturalLoop& loop) {
    std::vector<int> nodes = loop.nodes;
    std::ranges::sort(nodes);
    return nodes;
}

std::vector<std::string> FlowDump(const TControlGraph& graph, const TDataFlow& flow, bool definitions) {
    std::vector<std::string> lines;
    if (definitions) lines.insert(lines.end(), {"Достигающие определения"_cp, ""});
    for (std::size_t n = 0; n < flow.nodes.size(); ++n) {
        const TDataFlow::TSets& sets = flow.nodes[n];
        lines.push_back(Format("---- Node%d ----", static_cast<int>(n)));
        const std::pair<std::string_view, const TBitSet*> parts[] = {
            {definitions ? "-- IN" : "In", &sets.in},
            {definitions ? "-- GEN" : "Gen", &sets.gen},
            {definitions ? "-- KILL" : "Kill", &sets.kill},
            {definitions ? "-- OUT" : "Out", &sets.out},
        };
        for (const auto& [title, set] : parts) {
            lines.emplace_back(title);
            AddSetLines(graph, flow, *set, lines);
        }
        if (definitions) lines.emplace_back();
    }
    return lines;
}

}  // namespace

std::vector<TDumpItem> SyntaxTreeDump(const TSyntaxNode& root) {
    TSyntaxDump dump;
    std::vector<TDumpItem> items;
    if (root.Is(TNodeClass::StatementList) && !root.body.empty()) {
        for (const TNodePtr& statement : root.body) {
            if (statement) items.push_back(dump.Node(*statement));
        }
    } else {
        items.push_back(dump.Node(root));
    }
    return items;
}

std::vector<TDumpItem> CallTreeDump(const TCompileUnitRec& root) {
    std::vector<TDumpItem> items;
    int number = 0;
    AddCallItem(root, number, items);
    return items;
}

std::vector<TDumpItem> DominatorTreeDump(const TControlGraph& graph, const TDomTree& tree) {
    if (graph.Order().empty()) return {};
    const int entry = graph.Order().front();
    std::vector<std::vector<int>> children(static_cast<std::size_t>(graph.Count()));
    for (const int node : graph.Order()) {
        if (node != entry) children[static_cast<std::size_t>(tree.Parent(node))].push_back(node);
    }
    const auto item = [&](const auto& self, int node) -> TDumpItem {
        TDumpItem result{Format("%d (%d)", node, graph[node].orderNo), {}};
        for (const int child : children[static_cast<std::size_t>(node)]) result.children.push_back(self(self, child));
        return result;
    };
    return {item(item, entry)};
}

std::vector<std::string> CodeDump(const TCommandList& code) {
    std::vector<std::string> lines;
    lines.reserve(code.size());
    for (std::size_t i = 0; i < code.size(); ++i) {
        lines.push_back(Format("%.5d: %5d %s", static_cast<int>(i), code[i].sourcePos, CommandRecordToText(code[i])));
    }
    return lines;
}

std::vector<std::string> ControlGraphDump(const TControlGraph& graph) {
    std::vector<std::string> lines;
    const auto link = [](std::string_view title, int node) {
        return std::string{title} + (node == kNoNode ? std::string{"--"} : std::to_string(node));
    };
    for (int n = 0; n < graph.Count(); ++n) {
        const TControlNode& node = graph[n];
        lines.push_back(Format("-- Node %d (%d)", n, node.orderNo));
        lines.push_back(link("-- Child: ", node.next));
        lines.push_back(link("-- AltChild: ", node.target));
        if (node.parents.empty()) lines.emplace_back("-- Parents: --");
        for (std::size_t p = 0; p < node.parents.size(); ++p)
            lines.push_back(Format("-- Parent%d: %d", static_cast<int>(p), node.parents[p]));
        for (const TCommand& command : node.commands) lines.push_back(CommandRecordToText(command));
        lines.emplace_back();
    }
    return lines;
}

std::vector<std::string> NaturalLoopsDump(const std::vector<TNaturalLoop>& loops) {
    std::vector<std::string> lines;
    for (const TNaturalLoop& loop : loops) {
        lines.push_back(Format("Loop Edge: %d --> %d", loop.tail, loop.head));
        for (const int node : SortedNodes(loop)) lines.push_back(Format("  %d", node));
    }
    return lines;
}

std::vector<TDumpItem> LoopTreeDump(const std::vector<TNaturalLoop>& loops) {
    // A loop lies in the first later one that holds its head; one held by none is at the top.
    std::vector<std::vector<std::size_t>> nested(loops.size());
    std::vector<std::size_t> top;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const auto holds = [&](const TNaturalLoop& outer) {
            return std::ranges::find(outer.nodes, loops[i].head) != outer.nodes.end();
        };
        const auto outer = std::find_if(loops.begin() + static_cast<std::ptrdiff_t>(i) + 1, loops.end(), holds);
        (outer == loops.end() ? top : nested[static_cast<std::size_t>(outer - loops.begin())]).push_back(i);
    }
    const auto item = [&](const auto& self, std::size_t loop) -> TDumpItem {
        TDumpItem result{Format("Loop %d --> %d", loops[loop].tail, loops[loop].head), {}};
        for (const int node : SortedNodes(loops[loop])) result.children.push_back({std::to_string(node), {}});
        for (const std::size_t inner : nested[loop]) result.children.push_back(self(self, inner));
        return result;
    };
    std::vector<TDumpItem> items;
    for (const std::size_t loop : top) items.push_back(item(item, loop));
    return items;
}

std::vector<std::string> InvariantsDump(const TControlGraph& graph, const std::vector<TCommandPlace>& invariants) {
    std::vector<std::string> lines;
    lines.reserve(invariants.size());
    for (const TCommandPlace place : invariants)
        lines.push_back(Format("Node%2d: %s", place.node, CommandRecordToText(graph[place])));
    return lines;
}

std::vector<std::string> ExpressionsDump(const TControlGraph& graph, const TDataFlow& flow) {
    return FlowDump(graph, flow, false);
}

std::vector<std::string> DefinitionsDump(const TControlGraph& graph, const TDataFlow& flow) {
    return FlowDump(graph, flow, true);
}

TDataFlow ReachingDefinitions(const TControlGraph& graph) {
    TDataFlow flow{graph, graph.Places(graph.Order())};
    const auto variableOf = [&](std::size_t bit) -> std::optional<VmAddress> {
        const TCommand& command = graph[flow.commands[bit]];
        if (!(IsValueCommand(command.opcode) || IsTestCommand(command.opcode)) || !command.dst.IsVar()) return {};
        return command.dst.Address();
    };
    std::map<std::pair<int, int>, TBitSet> all;  // every definition of a variable, by segment and index
    std::vector<std::pair<std::size_t, std::pair<int, int>>> leaving;  // the last definition of each in its node
    std::set<std::pair<int, int>> defined;
    for (std::size_t bit = flow.commands.size(); bit-- > 0;) {
        const int node = flow.commands[bit].node;
        if (bit + 1 == flow.commands.size() || flow.commands[bit + 1].node != node) defined.clear();
        const std::optional<VmAddress> variable = variableOf(bit);
        if (!variable) continue;
        const std::pair<int, int> key{variable->segment, variable->index};
        all.try_emplace(key, flow.commands.size()).first->second.Include(bit);
        if (defined.insert(key).second) leaving.emplace_back(bit, key);
    }
    for (const auto& [bit, key] : leaving) {
        TDataFlow::TSets& sets = flow.nodes[static_cast<std::size_t>(flow.commands[bit].node)];
        sets.gen.Include(bit);
        sets.kill.Unite(all.at(key));
    }
    for (const auto& [bit, key] : leaving)
        flow.nodes[static_cast<std::size_t>(flow.commands[bit].node)].kill.Exclude(bit);
    flow.Solve(graph, TFlowPaths::Any);
    return flow;
}

std::vector<std::string> DataSegmentDump(const TDataSegment& segment) {
    std::vector<std::string> lines;
    for (int i = 0; i < segment.Count(); ++i)
        lines.push_back(Format("%5d: %20s Type = %d", i, segment[i].name, static_cast<int>(segment[i].typeNo)));
    return lines;
}

std::vector<std::string> DataSegmentListDump(const TCompiler& compiler) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < compiler.instances.size(); ++i) {
        const TDataSegment& segment = compiler.instances[i].segment;
        std::int32_t childBase = 0;
        if (segment.Count() > 0) std::memcpy(&childBase, segment[0].value.value + 4, sizeof(childBase));
        lines.push_back(Format("DS:%2d:%d, %s, DS_ChildBaseIdx = %d", static_cast<int>(i), segment.Count(),
                               segment.Name(), childBase));
    }
    return lines;
}

std::vector<std::string> DumpItemLines(const std::vector<TDumpItem>& items) {
    std::vector<std::string> lines;
    AddLines(items, 0, lines);
    return lines;
}

void TDumpObserver::ShowSyntaxTree(std::string_view caption, const TSyntaxNode& node) {
    const bool folding = caption.starts_with("Calc Consts");
    if (IsDumpOn(folding ? TDumpSwitch::DebugConstFolding : TDumpSwitch::DebugSyntaxTrees))
        window_.ShowTree(caption, SyntaxTreeDump(node));
}

void TDumpObserver::ShowCallTree(std::string_view caption, const TCompileUnitRec& root) {
    if (IsDumpOn(TDumpSwitch::DebugCallTree)) window_.ShowTree(caption, CallTreeDump(root));
}

void TDumpObserver::ShowCode(std::string_view caption, const TCommandList& code) {
    // The listings around the cut of unused variables belong to the segments.
    TDumpSwitch dump = TDumpSwitch::DebugCode;
    if (caption.find("Cut Unused Vars") != std::string_view::npos) dump = TDumpSwitch::DebugDataSegments;
    if (IsDumpOn(dump)) window_.ShowText(caption, CodeDump(code));
}

void TDumpObserver::ShowControlGraph(std::string_view caption, const TControlGraph& graph) {
    const bool loops = caption == "Control Graph";
    if (IsDumpOn(loops ? TDumpSwitch::DebugLoops : TDumpSwitch::DebugControlGraph))
        window_.ShowText(caption, ControlGraphDump(graph));
}

void TDumpObserver::ShowDominatorTree(std::string_view caption, const TControlGraph& graph, const TDomTree& tree) {
    if (IsDumpOn(TDumpSwitch::DebugDominatorTree)) window_.ShowTree(caption, DominatorTreeDump(graph, tree));
}

void TDumpObserver::ShowLoops(std::string_view caption, const std::vector<TNaturalLoop>& loops) {
    if (IsDumpOn(TDumpSwitch::DebugLoops)) window_.ShowText(caption, NaturalLoopsDump(loops));
}

void TDumpObserver::ShowLoopTree(std::string_view caption, const std::vector<TNaturalLoop>& loops) {
    if (IsDumpOn(TDumpSwitch::DebugLoops)) window_.ShowTree(caption, LoopTreeDump(loops));
}

void TDumpObserver::ShowInvariants(std::string_view caption, const TControlGraph& graph,
                                   const std::vector<TCommandPlace>& invariants) {
    if (IsDumpOn(TDumpSwitch::DebugLoops)) window_.ShowText(caption, InvariantsDump(graph, invariants));
}

void TDumpObserver::ShowDataFlow(std::string_view caption, const TControlGraph& graph, const TDataFlow& flow) {
    const bool loopDefinitions = caption.starts_with("Definitions for var");
    if (!IsDumpOn(loopDefinitions ? TDumpSwitch::DebugLoops : TDumpSwitch::DebugDataFlow)) return;
    const bool expressions = caption == "Enabled Expressions";
    window_.ShowText(caption, expressions ? ExpressionsDump(graph, flow) : DefinitionsDump(graph, flow));
    // The common-expression pass is followed by the definitions over the same graph, worked out only for the dump.
    if (expressions) window_.ShowText("Var Definitions", DefinitionsDump(graph, ReachingDefinitions(graph)));
}

void TDumpObserver::ShowDataSegment(std::string_view caption, const TDataSegment& segment) {
    if (IsDumpOn(TDumpSwitch::DebugDataSegments)) window_.ShowText(caption, DataSegmentDump(segment));
}

void TDumpObserver::ShowDataSegmentList(std::string_view caption, const TCompiler& compiler) {
    if (IsDumpOn(TDumpSwitch::DebugDataSegments)) window_.ShowText(caption, DataSegmentListDump(compiler));
}

}  // namespace velmora
