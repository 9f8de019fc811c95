// The diagnostic dumps: nothing is shown while their switches are off, and a switched-on dump shows the compiler's
// trees and listings in their texts.
#include <gmock/gmock.h>

#include "desktop/iec/compiler/compile.h"
#include "desktop/iec/compiler/diagnostics/compiler_dumps.h"
#include "desktop/iec/compiler/optimizer/control_graph.h"
#include "desktop/iec/compiler/optimizer/natural_loops.h"
#include "desktop/iec/compiler/tree/syntax_node.h"
#include "platform/os/cp1251.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

using testing::StartsWith;

class RecordingWindow : public IDumpWindow {
public:
    void ShowTree(std::string_view caption, const std::vector<TDumpItem>& items) override {
        captions.emplace_back(caption);
        trees.push_back(items);
    }
    void ShowText(std::string_view caption, const std::vector<std::string>& lines) override {
        captions.emplace_back(caption);
        texts.push_back(lines);
    }

    std::vector<std::string> captions;
    std::vector<std::vector<TDumpItem>> trees;
    std::vector<std::vector<std::string>> texts;
};

class CompilerDumps : public testing::Test {
protected:
    ~CompilerDumps() override { CompilerDumpSwitches().reset(); }

    void Check() {
        TCompileEvents events;
        events.observer = &observer_;
        ASSERT_EQ(CheckUnitSyntax(&program_.Program(), events), TCompileResult::Success);
    }

    ProgramBuilder program_;
    RecordingWindow window_;
    TDumpObserver observer_{window_};
};

TEST_F(CompilerDumps, AreAllOffUnlessTheBuildTurnsThemOn) {
    EXPECT_TRUE(CompilerDumpSwitches().none());
    program_.Main().Var("n", "INT").Body("n := n + 1;");
    Check();
    EXPECT_TRUE(window_.captions.empty());
}

TEST_F(CompilerDumps, SyntaxTreesShowEachStatementWithItsOperands) {
    CompilerDumpSwitches().set(static_cast<std::size_t>(TDumpSwitch::DebugSyntaxTrees));
    program_.Main().Var("n", "INT").Body("n := n + 1;\nWHILE n < 3 DO\nn := 5;\nEND_WHILE;");
    Check();
    ASSERT_FALSE(window_.trees.empty());
    const std::vector<TDumpItem>& tree = window_.trees.back();
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_THAT(tree[0].text, StartsWith(":= ("));
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_THAT(tree[0].children[0].text, StartsWith("VAR n TYPE INT ("));
    EXPECT_THAT(tree[1].text, StartsWith("WHILE ("));
    ASSERT_EQ(tree[1].children.size(), 2u);
    EXPECT_EQ(tree[1].children[0].text, "WHILE_CONDITION");
    EXPECT_EQ(tree[1].children[1].text, "WHILE_STATEMENT_1");
    const std::vector<std::string> lines = DumpItemLines(tree);
    EXPECT_THAT(lines[1], StartsWith("\tVAR n"));
    EXPECT_TRUE(window_.texts.empty());

    // A node keeps the number it was made with, not one of the dump's walk: the list is node 1, and the assignment
    // is made after its target. Each run numbers from 1 again.
    EXPECT_EQ(tree[0].text, ":= (3)");
    const std::size_t dumps = window_.trees.size();
    Check();
    ASSERT_EQ(window_.trees.size(), 2 * dumps);
    EXPECT_EQ(DumpItemLines(window_.trees.back()), lines);
}

TEST_F(CompilerDumps, ACallIsShownByItsCalleesNameWithItsParameters) {
    CompilerDumpSwitches().set(static_cast<std::size_t>(TDumpSwitch::DebugSyntaxTrees));
    program_.Main().Var("sw", "BOOL").Var("on", "BOOL").Var("latch", "RS").Body("latch(S := sw, Q1 => on);");
    Check();
    ASSERT_FALSE(window_.trees.empty());
    const std::vector<TDumpItem>& tree = window_.trees.back();
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_THAT(tree[0].text, StartsWith("RS ("));
    ASSERT_FALSE(tree[0].children.empty());
    EXPECT_EQ(tree[0].children[0].text, "IN_PARAM_1");
}

TEST(CompilerDumpTexts, EmptyListsAndNodesWithoutParents) {
    ResetNodeIds();
    const TNodePtr empty = NewNode(TNodeClass::StatementList);
    const std::vector<TDumpItem> tree = SyntaxTreeDump(*empty);
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].text, "STATEMENT_LIST (1)");
    EXPECT_TRUE(CodeDump({}).empty());

    TCommandList code(1);
    const TControlGraph graph{code};
    const std::vector<std::string> lines = ControlGraphDump(graph);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "-- Node 0 (0)");
    EXPECT_EQ(lines[1], "-- Child: --");
    EXPECT_EQ(lines[2], "-- AltChild: --");
    EXPECT_EQ(lines[3], "-- Parents: --");
}

TEST_F(CompilerDumps, LoopMotionShowsTheLoopsNestedAndTheInvariantsByNode) {
    CompilerDumpSwitches().set(static_cast<std::size_t>(TDumpSwitch::DebugLoops));
    program_.Main().Var("i", "INT").Var("j", "INT").Var("a", "INT").Var("x", "INT").Var("y", "INT");
    program_.Main().Body("FOR i := 1 TO 10 DO\nFOR j := 1 TO 10 DO\nx := a + 5;\ny := y + j;\nEND_FOR;\nEND_FOR;");
    program_.Program().CompilerParams = kDefaultCompilerParams | TCompilerParams{cpLoopsOptimize};
    Bytes image;
    TCompileEvents events;
    events.observer = &observer_;
    ASSERT_EQ(CompileUnitForRuntime(&program_.Program(), image, events), TCompileResult::Success);
    const auto tree = std::ranges::find(window_.captions, "Loops Tree");
    ASSERT_NE(tree, window_.captions.end());
    const std::vector<TDumpItem>& loops = window_.trees.front();
    ASSERT_EQ(loops.size(), 1u) << "the inner loop lies in the outer one";
    EXPECT_THAT(loops[0].text, StartsWith("Loop "));
    EXPECT_TRUE(std::ranges::any_of(loops[0].children, [](const TDumpItem& item) { return !item.children.empty(); }));
    const auto moved = std::ranges::find(window_.captions, "Invariant Expressions After Rule3");
    ASSERT_NE(moved, window_.captions.end());
    int text = 0;
    for (auto caption = window_.captions.begin(); caption != moved; ++caption) {
        if (*caption != "Loops Tree") ++text;
    }
    ASSERT_FALSE(window_.texts[static_cast<std::size_t>(text)].empty());
    EXPECT_THAT(window_.texts[static_cast<std::size_t>(text)].front(), StartsWith("Node"));
}

TEST_F(CompilerDumps, TheAvailableExpressionsAreFollowedByTheDefinitionsThatReachEachNode) {
    CompilerDumpSwitches().set(static_cast<std::size_t>(TDumpSwitch::DebugDataFlow));
    program_.Main().Var("a", "INT").Var("b", "INT").Var("x", "INT").Var("y", "INT");
    program_.Main().Body("a := x + y;\nIF a > 0 THEN\nb := x + y;\nEND_IF;\na := 1;");
    program_.Program().CompilerParams = kDefaultCompilerParams | TCompilerParams{cpCommonExpressions};
    Bytes image;
    TCompileEvents events;
    events.observer = &observer_;
    ASSERT_EQ(CompileUnitForRuntime(&program_.Program(), image, events), TCompileResult::Success);
    const auto expressions = std::ranges::find(window_.captions, "Enabled Expressions");
    ASSERT_NE(expressions, window_.captions.end());
    ASSERT_NE(expressions + 1, window_.captions.end());
    EXPECT_EQ(*(expressions + 1), "Var Definitions");
    const std::vector<std::string>& lines =
        window_.texts[static_cast<std::size_t>(expressions + 1 - window_.captions.begin())];
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Достигающие определения"_cp);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "---- Node0 ----");
    // A definition made before the IF reaches the nodes after it.
    const auto reached = [&](std::size_t line) { return lines[line] == "-- IN" && lines[line + 1] != "-- GEN"; };
    bool anyReached = false;
    for (std::size_t line = 0; line + 1 < lines.size(); ++line) anyReached |= reached(line);
    EXPECT_TRUE(anyReached);
}

// Each iteration of the pass is listed before and after, the last one that replaces nothing as well.
TEST_F(CompilerDumps, EveryCommonExpressionIterationIsListedBeforeAndAfter) {
    CompilerDumpSwitches().set(static_cast<std::size_t>(TDumpSwitch::DebugCode));
    program_.Main().Var("a", "INT").Var("b", "INT").Var("x", "INT").Var("y", "INT");
    program_.Main().Body("a := x + y;\nIF a > 0 THEN\nb := x + y;\nEND_IF;");
    program_.Program().CompilerParams = kDefaultCompilerParams | TCompilerParams{cpCommonExpressions};
    Bytes image;
    TCompileEvents events;
    events.observer = &observer_;
    ASSERT_EQ(CompileUnitForRuntime(&program_.Program(), image, events), TCompileResult::Success);
    std::vector<std::string> pass;
    for (const std::string& caption : window_.captions) {
        if (caption.ends_with("Double Expressions") || caption.ends_with("Common Expressions")) pass.push_back(caption);
    }
    const std::string before = "Code Before Delete Double Expressions";
    const std::string after = "Code After Delete Double Expressions";
    // The first run replaces once and then finds nothing; the optimiser may run the pass again after others.
    ASSERT_GE(pass.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(pass.begin(), pass.begin() + 5),
              (std::vector<std::string>{before, after, before, after, "Code After Remove Common Expressions"}));
}

TEST(CompilerDumpTexts, ALoopStandsBelowTheFirstLaterLoopThatHoldsItsHead) {
    const std::vector<TNaturalLoop> loops{
        {.head = 2, .tail = 3, .nodes = {3, 2}},
        {.head = 1, .tail = 4, .nodes = {1, 2, 4, 3}},
        {.head = 6, .tail = 7, .nodes = {6, 7}},
    };
    EXPECT_EQ(DumpItemLines(LoopTreeDump(loops)),
              (std::vector<std::string>{"Loop 4 --> 1", "\t1", "\t2", "\t3", "\t4", "\tLoop 3 --> 2", "\t\t2", "\t\t3",
                                        "Loop 7 --> 6", "\t6", "\t7"}));
    EXPECT_EQ(NaturalLoopsDump({loops[0]}), (std::vector<std::string>{"Loop Edge: 3 --> 2", "  2", "  3"}));
}

}  // namespace
}  // namespace velmora::test
