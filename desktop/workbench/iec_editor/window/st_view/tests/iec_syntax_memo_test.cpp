#include <gtest/gtest.h>

#include "desktop/common/datatree/data_tree.h"
#include "desktop/iec/fbd/palette_items.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/units/unit_template.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "desktop/workbench/iec_editor/window/st_view/iec_syntax_memo.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/iec/program_builder.h"

namespace velmora {

// The project tree's point item as the view knows it: by its class name; any other tree item is no point.
class TPointItem : public TDataTreeItem {
    VELMORA_CLASS(TPointItem, TDataTreeItem)
};
VELMORA_DESCRIBE(TPointItem) {}

class TFolderItem : public TDataTreeItem {
    VELMORA_CLASS(TFolderItem, TDataTreeItem)
};
VELMORA_DESCRIBE(TFolderItem) {}

namespace {

template <class Template>
Owned<Template> MakeTemplate(std::string_view name, std::vector<std::pair<std::string, IecTypeNo>> inputs,
                             std::vector<std::pair<std::string, IecTypeNo>> outputs) {
    Owned<Template> made = NewOwned<Template>();
    made->SetUnitName(name);
    made->SetUnitKind(ukVelLib);
    for (const auto& [input, type] : inputs) made->Inputs().AddVar(input, vcIn, type);
    for (const auto& [output, type] : outputs) made->Outputs().AddVar(output, vcOut, type);
    if (!outputs.empty()) made->SetResultType(outputs.front().second, tcBasic);
    return made;
}

TEST(CallText, NamesInputsOutputsAndTheResult) {
    InitLanguageModel();
    const auto max2 = MakeTemplate<TFunctionTemplate>("MAX2", {{"A", kIntType}, {"B", kIntType}}, {{"MAX2", kIntType}});
    EXPECT_EQ(BuildCallText(*max2), "MAX2((* IN *) A: INT; B: INT): INT");
    const auto block = MakeTemplate<TBlockTemplate>("LATCH", {{"X", kBoolType}}, {{"Q", kBoolType}});
    EXPECT_EQ(BuildCallText(*block), "LATCH((* IN *) X: BOOL; (* OUT *) Q: BOOL)");
    const auto bare = MakeTemplate<TFunctionTemplate>("NOW", {}, {{"NOW", kTimeType}});
    EXPECT_EQ(BuildCallText(*bare), "NOW(): TIME");
    const auto source = MakeTemplate<TBlockTemplate>("SRC", {}, {{"Y", kRealType}, {"Z", kDintType}});
    EXPECT_EQ(BuildCallText(*source), "SRC((* OUT *) Y: REAL; Z: DINT)");
}

TEST(StTemplates, TheSevenStatementsInTheirOrder) {
    const auto items = MakeStTemplateItems();
    ASSERT_EQ(items.size(), 7U);
    const char* captions[] = {"FOR", "IF THEN ELSE", "CASE", "REPEAT", "WHILE", "RETURN", "EXIT"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->Caption(), captions[i]);
        EXPECT_EQ(items[i]->kind, TElementItemKind::CodeTemplate);
        EXPECT_EQ(items[i]->imageIndex, 30);
        EXPECT_EQ(items[i]->value, 0);
    }
    EXPECT_EQ(items[3]->templateText, "REPEAT\r\n  (* your code here *)\r\nUNTIL (* bool_expression *)\r\nEND_REPEAT;");
}

class StView : public testing::Test, public UiTestBed {
protected:
    StView() {
        view = New<TIecSyntaxMemo>(nullptr);
        view->SetBounds({0, 0, 400, 200});
        Show(*view);
        view->SetFocus();
        ProcessEvents();
    }
    int Replace(TFindOptions options) {
        int result = -1;
        view->FindReplace().OnReplace("pump", "motor", options, result);
        return result;
    }

    TIecSyntaxMemo* view = nullptr;
};

TEST_F(StView, ReplaceFirstSelectsAMatchThenReplacesItAndReportsEitherAsDone) {
    view->AssignText("x Pump y PUMP");
    EXPECT_EQ(Replace({}), 0);
    EXPECT_EQ(view->GetSelText(), "Pump");
    EXPECT_EQ(view->GetText(), "x Pump y PUMP\r\n");
    EXPECT_EQ(Replace({}), 0);
    EXPECT_EQ(view->GetText(), "x motor y PUMP\r\n");
    EXPECT_EQ(view->GetSelText(), "PUMP");
    EXPECT_EQ(Replace({TFindOption::frMatchCase}), -1);
}

TEST_F(StView, AReplaceThroughTheComponentShowsNoNotFoundBoxAndReplaceAllIsOneUndoStep) {
    view->AssignText("pump pump\r\npump");
    std::vector<TMemoUndoStep> steps;
    view->OnUndoAvailable = [](TSyntaxMemo&) { return true; };
    view->OnSaveUndo = [&](TSyntaxMemo&, const TMemoUndoStep& step) { steps.push_back({.Kind = step.Kind}); };
    TFindReplace& finder = view->FindReplace();
    finder.FindText = "PUMP";
    finder.ReplaceText = "motor";
    finder.ReplaceOptions = {TFindOption::frReplaceAll};
    finder.DoReplace();
    EXPECT_EQ(view->GetText(), "motor motor\r\nmotor\r\n");
    EXPECT_TRUE(messageBoxes.empty());
    ASSERT_EQ(steps.size(), 1U);
    EXPECT_EQ(steps[0].Kind, 6);
    finder.DoReplace();
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(messageBoxes[0].text, "Не удается найти \"PUMP\"."_cp);
}

TEST_F(StView, FindSelectsAndTheTargetsAnswerForTheFocusedView) {
    view->AssignText("alpha beta");
    int found = -1;
    view->FindReplace().OnFind("BETA", false, {TFindOption::frDown}, found);
    EXPECT_EQ(found, 6);
    EXPECT_EQ(view->GetSelText(), "beta");
    EXPECT_TRUE(view->CanExecuteCommand(TCommonActionType::Copy));
    EXPECT_TRUE(view->HandlesCommand(TCommonActionType::Print));
    EXPECT_FALSE(view->CanExecuteCommand(TCommonActionType::Print));
    EXPECT_FALSE(view->HandlesCommand(TCommonActionType::Rename));
    view->ToggleBookmark(10);
    EXPECT_TRUE(view->IsBookmarkSet(10));
    EXPECT_NE(int{view->Bookmarks().GetBookmark(9).IsSet}, 0);
    EXPECT_TRUE(view->CanInvert());
    view->Invert();
    EXPECT_TRUE(view->LineParams().Items(0).Flags & TLineParam::kBreakpoint);
    THintInfo hint;
    EXPECT_TRUE(view->GetHint(hint));
    EXPECT_TRUE(hint.text.empty());
}

TEST_F(StView, DropsTypeTemplatesAndCallsWhereTheScopeAllowsThem) {
    test::ProgramBuilder builder{"Main"};
    TCustomUnitContainer& function = builder.AddFunction("Fn", "INT").Unit();
    builder.AddBlock("Blk").Input("S", "BOOL");
    TCustomUnitContainer* scope = builder.Program().FindUnitByName("Main");
    view->OnGetUnit = [&] { return scope; };
    const auto statements = MakeStTemplateItems();
    TPaletteItemObject exit{*statements[6]};
    EXPECT_EQ(view->DropText(exit), "EXIT;");
    TIecBlockElementItem block;
    block.SetUnitTemplate(builder.Program().FindUnitByName("Blk")->Template());
    TPaletteItemObject blockDrag{block};
    EXPECT_EQ(view->DropText(blockDrag), "Blk((* IN *) S: BOOL)");
    TIecFunctionElementItem bare;
    TPaletteItemObject bareDrag{bare};
    EXPECT_EQ(view->DropText(bareDrag), "");
    scope = &function;
    EXPECT_EQ(view->DropText(blockDrag), std::nullopt);  // no block call inside a function
    view->SetReadOnly(true);
    EXPECT_EQ(view->DropText(exit), std::nullopt);
}

TEST_F(StView, OfTheProjectTreeOnlyAPointIsDroppedAsItsName) {
    TPointItem point;
    point.SetItemName("LEVEL");
    EXPECT_EQ(view->DropText(point), "LEVEL");
    TFolderItem folder;
    folder.SetItemName("Pumps");
    EXPECT_EQ(view->DropText(folder), std::nullopt);
}

TEST_F(StView, TokensColourKeywordsAndKeepEveryCharacter) {
    TMemoTokens tokens;
    StTokens("IF{x}:=TRUE;", tokens);
    std::string joined;
    for (const TMemoToken& token : tokens) joined += token.text;
    EXPECT_EQ(joined, "IF{x}:=TRUE;");
    EXPECT_EQ(tokens.front().text, "IF");
    EXPECT_EQ(tokens.front().color, StColors().keyword);
}

}  // namespace
}  // namespace velmora
