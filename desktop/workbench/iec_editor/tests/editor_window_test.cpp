#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>

#include "desktop/iec/fbd/palette_items.h"
#include "desktop/iec/model/language/messages.h"
#include "desktop/workbench/iec_editor/tests/editor_fixture.h"
#include "desktop/workbench/iec_editor/window/editor_plugin.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/st_text_view.h"
#include "desktop/workbench/iec_editor/window/st_view/iec_syntax_memo.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/controls/graphics/image_list.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/qt_values.h"

namespace velmora::test {
namespace {

class EditorWindow : public EditorTest {
protected:
    EditorWindow() {
        window_ = new TfmCustomIecEditor{&sheet_};
        sheet_.SetEditor(window_);
        window_->SetProgramItem(&item_);
        window_->SetUnit(MakeProgram("Main", "", {"Scale", "Limit"}, {"Pump"}));
        window_->ActivateEditorNotifyLink();
        Show(sheet_);
    }

    TProgram& Program() const { return *window_->Unit(); }
    int OpenUnit(std::string_view name) {
        NotifyUnits(nullptr, Program().FindUnitByName(name), UnitNotifyCode::OpenUnitPage, 2);
        return window_->ActivePageIndex();
    }
    std::string TabText(int index) const { return FromQt(window_->PageTab(index).text()); }

    FakeProgramItem item_;
    TVelTabSheet sheet_;
    TfmCustomIecEditor* window_;
};

TEST_F(EditorWindow, TypingMarksTheTabThePageAndTheStatusBar) {
    ASSERT_EQ(window_->PageCount(), 1);
    EXPECT_EQ(TabText(0), "Main");
    EXPECT_EQ(window_->StatusText(3), "Режим редактирования"_cp);
    EXPECT_FALSE(window_->PageTab(0).icon().isNull());
    EXPECT_FALSE(window_->PositionImageShown()) << "a text page shows the caret's place alone";
    MadeViews()[0]->Type(1, " y := 2;");
    EXPECT_EQ(TabText(0), "Main*");
    EXPECT_EQ(sheet_.GetCaption(), "Main*");
    EXPECT_EQ(window_->StatusText(1), "Изменено"_cp);
    window_->FlushViews();
    EXPECT_EQ(Program().GetStText(), "PROGRAM Main\r\n y := 2;\r\nEND_PROGRAM;\r\n");
    window_->ClearModified();
    EXPECT_EQ(TabText(0), "Main");
    EXPECT_EQ(window_->StatusText(1), "");
    window_->FlushViews();
    EXPECT_FALSE(Program().IsChanged()) << "storing the same text is no change";
}

TEST_F(EditorWindow, ACompilerMessageTakesTheCaretToItsLineAndColumn) {
    MadeViews()[0]->Type(1, " y := ;");
    answers = {TModalResult::mrOk};
    ASSERT_TRUE(window_->CheckSyntax());
    ASSERT_FALSE(messageBoxes.empty());
    EXPECT_EQ(messageBoxes.back().text, "Проверка синтаксиса завершена. Обнаружены ошибки."_cp);
    EXPECT_EQ(output_.Line(0), "Проверка синтаксиса программы \"Main\"..."_cp);
    const std::vector<TCompileMessage>& messages = GetCompilerMessages();
    const auto placed = std::ranges::find_if(messages, [](const TCompileMessage& m) { return m.hasPosition; });
    ASSERT_NE(placed, messages.end());
    const TCompileMessage& message = *placed;
    const int errorLine = 1 + static_cast<int>(placed - messages.begin());  // after the heading line
    EXPECT_NE(output_.Line(errorLine).find("ОШИБКА"_cp), std::string::npos) << output_.Line(errorLine);
    OpenUnit("Scale");
    output_.ShowSource(errorLine);
    EXPECT_EQ(window_->ActivePageIndex(), 0);
    EXPECT_EQ(MadeViews()[0]->CaretLine(), message.line - 1);
    EXPECT_EQ(MadeViews()[0]->CaretColumn(), message.column - 1);
    EXPECT_EQ(window_->StatusText(0), Format("Стр %d, Кол %d"_cp, message.line, message.column));
}

TEST_F(EditorWindow, ACleanCheckSaysSoAndNamesNoUnit) {
    answers = {TModalResult::mrOk};
    ASSERT_TRUE(window_->CheckSyntax());
    EXPECT_EQ(messageBoxes.back().text, "Проверка синтаксиса завершена. Ошибок не обнаружено."_cp);
    EXPECT_EQ(output_.Line(output_.Count() - 1),
              "Проверка синтаксиса завершена: ошибок 0, предупреждений 0, подсказок 0"_cp);
}

TEST_F(EditorWindow, CompileGoesThroughTheProgramItemAndWithoutOneSaysSo) {
    EXPECT_TRUE(window_->Compile(0, true));
    EXPECT_EQ(item_.compiled, std::vector<int>{0});
    window_->SetProgramItem(nullptr);
    answers = {TModalResult::mrOk};
    EXPECT_FALSE(window_->Compile(0, false));
    EXPECT_EQ(messageBoxes.back().text, "Не найдена ссылка на источник данных. Компиляция программы невозможна"_cp);
}

TEST_F(EditorWindow, ClosingAModifiedPageAsksAndNoDiscardsTheViewsText) {
    const int page = OpenUnit("Scale");
    ASSERT_EQ(page, 1);
    MadeViews()[1]->Type(1, "x := 1;");
    TCustomUnitContainer& scale = *Program().FindUnitByName("Scale");
    answers = {TModalResult::mrCancel};
    EXPECT_FALSE(window_->CloseWithQuestion(page, true));
    EXPECT_EQ(window_->PageCount(), 2);
    EXPECT_EQ(messageBoxes.back().text, "Сохранить изменения в Scale?"_cp);
    answers = {TModalResult::mrNo};
    EXPECT_TRUE(window_->CloseWithQuestion(page, true));
    EXPECT_EQ(window_->PageCount(), 1);
    EXPECT_EQ(scale.GetStText(), "FUNCTION Scale\r\n\r\nEND_FUNCTION;\r\n");
    EXPECT_TRUE(scale.IsChanged());
    EXPECT_EQ(window_->ActivePageIndex(), 0);
}

TEST_F(EditorWindow, TheProgramsOwnPageCannotBeClosedFromTheTabs) {
    EXPECT_FALSE(window_->CanClosePage());
    EXPECT_FALSE(window_->CanCloseOtherPages());
    OpenUnit("Scale");
    OpenUnit("Pump");
    EXPECT_TRUE(window_->CanClosePage());
    window_->ActivatePage(0, true);
    EXPECT_FALSE(window_->CanClosePage());
    EXPECT_TRUE(window_->CanCloseOtherPages());
    window_->CloseOtherPages();
    EXPECT_EQ(window_->PageCount(), 1);
    EXPECT_EQ(window_->ActivePageIndex(), 0);
}

TEST_F(EditorWindow, CtrlTabCyclesThePages) {
    OpenUnit("Scale");
    OpenUnit("Pump");
    window_->SwitchPage(true);
    EXPECT_EQ(window_->ActivePageIndex(), 0);
    window_->SwitchPage(false);
    EXPECT_EQ(window_->ActivePageIndex(), 2);
}

TEST_F(EditorWindow, ADeletedUnitsPageGoesAndItsNeighbourTakesOver) {
    OpenUnit("Scale");
    OpenUnit("Limit");
    OpenUnit("Pump");
    window_->ActivatePage(1, true);
    NotifyUnits(nullptr, Program().FindUnitByName("Scale"), UnitNotifyCode::UnitDeleting);
    ASSERT_EQ(window_->PageCount(), 3);
    EXPECT_EQ(&window_->PageUnit(window_->ActivePageIndex()), Program().FindUnitByName("Limit"));
    window_->ActivatePage(2, true);
    NotifyUnits(nullptr, Program().FindUnitByName("Pump"), UnitNotifyCode::UnitDeleting);
    EXPECT_EQ(&window_->PageUnit(window_->ActivePageIndex()), Program().FindUnitByName("Limit"));
}

TEST_F(EditorWindow, ARenamedUnitRenamesItsTabAndItsHeader) {
    const int page = OpenUnit("Pump");
    TCustomUnitContainer& pump = *Program().FindUnitByName("Pump");
    pump.SetProgramName("Valve");
    NotifyUnits(nullptr, &pump, UnitNotifyCode::UnitRenamed);
    EXPECT_EQ(TabText(page).substr(0, 5), "Valve");
    EXPECT_EQ(MadeViews()[1]->Lines()[0], "FUNCTION_BLOCK Valve");
}

TEST_F(EditorWindow, StoringAPageOnRequestAndShowingAUnitById) {
    OpenUnit("Limit");
    MadeViews()[1]->Type(1, "Limit := 0.0;");
    TCustomUnitContainer& limit = *Program().FindUnitByName("Limit");
    NotifyUnits(nullptr, &limit, UnitNotifyCode::StoreUnitPage);
    EXPECT_EQ(limit.SourceText()[1], "Limit := 0.0;");
    window_->ActivatePage(0, true);
    window_->PostShowUnitById(Program().FindUnitByName("Pump")->GetUnitId());
    EXPECT_EQ(window_->ActivePageIndex(), 0);
    ProcessEvents();
    EXPECT_EQ(&window_->PageUnit(window_->ActivePageIndex()), Program().FindUnitByName("Pump"));
}

TEST_F(EditorWindow, DebugModeMakesThePagesReadOnlyAndTheReadOnlyProjectToo) {
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, 1);
    EXPECT_TRUE(window_->ReadOnly());
    EXPECT_TRUE(MadeViews()[0]->ReadOnly());
    EXPECT_EQ(window_->StatusText(3), "Только чтение"_cp);
    EXPECT_FALSE(window_->CanExecuteCommand(TCommonActionType::Paste));
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::DebugModeChanged, 0);
    EXPECT_FALSE(MadeViews()[0]->ReadOnly());
    item_.readOnly = true;
    window_->SetProgramItem(&item_);
    EXPECT_TRUE(window_->ReadOnly());
}

TEST_F(EditorWindow, SaveIsForAModifiedProgramOfAWritableProject) {
    EXPECT_FALSE(window_->CanExecuteCommand(TCommonActionType::Save));
    MadeViews()[0]->Type(1, " ");
    EXPECT_TRUE(window_->CanExecuteCommand(TCommonActionType::Save));
    window_->ExecuteCommand(TCommonActionType::Save);
    EXPECT_EQ(item_.saved, 1);
    EXPECT_FALSE(window_->CanExecuteCommand(TCommonActionType::Redo));
    EXPECT_TRUE(window_->CanExecuteCommand(TCommonActionType::Print));
    answers = {TModalResult::mrCancel};
    EXPECT_FALSE(window_->QuerySave());
    EXPECT_EQ(messageBoxes.back().text, "Сохранить изменения в программе \"Main\"?"_cp);
    answers = {TModalResult::mrYes};
    EXPECT_TRUE(window_->QuerySave());
    EXPECT_EQ(item_.saved, 2);
}

TEST_F(EditorWindow, OnlyTheActiveWindowHearsTheNotifications) {
    TVelTabSheet other;
    auto* const second = new TfmCustomIecEditor{&other};
    other.SetEditor(second);
    second->SetUnit(MakeProgram("Second", "", {"Other"}));
    IecEditorActivated(second);
    NotifyUnits(nullptr, Program().FindUnitByName("Scale"), UnitNotifyCode::OpenUnitPage, 2);
    EXPECT_EQ(window_->PageCount(), 1);
    IecEditorActivated(window_);
    NotifyUnits(nullptr, Program().FindUnitByName("Scale"), UnitNotifyCode::OpenUnitPage, 2);
    EXPECT_EQ(window_->PageCount(), 2);
}

TEST_F(EditorWindow, APaletteItemGoesIntoTheActiveTextPageUnlessReadOnly) {
    const std::unique_ptr<TStElementItem> item = NewStTemplateItem("IF", 0, 0, "IF  THEN\r\nEND_IF;");
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::InsertPaletteItem, static_cast<const TElementItem*>(item.get()));
    EXPECT_EQ(MadeViews()[0]->insertedItems, 1);
    window_->SetReadOnly(true);
    NotifyUnits(nullptr, nullptr, UnitNotifyCode::InsertPaletteItem, static_cast<const TElementItem*>(item.get()));
    EXPECT_EQ(MadeViews()[0]->insertedItems, 1);
}

TEST_F(EditorWindow, TheWindowTellsItsKindsToTheMainWindow) {
    EXPECT_EQ(window_->GetDesktopKind(), 1);
    EXPECT_EQ(window_->GetInspectorKind(), 0);
    EXPECT_TRUE(window_->GetSnapToGrid());
    EXPECT_FALSE(window_->CanExecute(TVisualCommand::AlignLeft));
    EXPECT_TRUE(window_->Supports(TVisualCommand::SpacingVert));
    TProgram* const program = window_->Unit();
    window_->SetUnit(nullptr);  // which leaves the program to its caller
    EXPECT_EQ(window_->GetDesktopKind(), 0);
    EXPECT_EQ(sheet_.GetCaption(), "");
    program->Free();
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// The window over the real Structured Text view.
class EditorWindowWithTextView : public EditorTest {
protected:
    EditorWindowWithTextView() {
        InstallStTextView();
        window_ = new TfmCustomIecEditor{&sheet_};
        sheet_.SetEditor(window_);
        window_->SetProgramItem(&item_);
        window_->SetUnit(MakeProgram("Main", "", {}, {"Pump"}));
        IecEditorActivated(window_);
        Show(sheet_);
        window_->FocusEditorView();
        EXPECT_TRUE(ProcessEventsUntil([this] { return window_->PageView(0).HasFocus(); }));
    }

    FakeProgramItem item_;
    TVelTabSheet sheet_;
    TfmCustomIecEditor* window_;
};

TEST_F(EditorWindowWithTextView, TypedTextMarksTheProgramAndIsStoredWithItsPlace) {
    PressKey(TKey::Down);
    TypeText("x := 1;");
    EXPECT_EQ(sheet_.GetCaption(), "Main*");
    EXPECT_EQ(window_->StatusText(0), "Стр 2, Кол 8"_cp);
    window_->FlushViews();
    EXPECT_EQ(window_->Unit()->GetStText(), "PROGRAM Main\r\nx := 1;\r\nEND_PROGRAM;\r\n");
    PressKey(KeyOf('Z'), TShiftState{TShift::ssCtrl});
    window_->FlushViews();
    EXPECT_EQ(window_->Unit()->SourceText()[1], "x := 1") << "one undo step a character";
}

// A text page's gutter shows the window's marks, one breakpoint and one bookmark wide, and a bookmark set on a line
// draws the window's picture of it there.
TEST_F(EditorWindowWithTextView, TheTextPageShowsTheWindowsGutterMarks) {
    auto* const host = dynamic_cast<ControlHost*>(&window_->PageView(0).Widget());
    ASSERT_NE(host, nullptr);
    auto* const memo = dynamic_cast<TIecSyntaxMemo*>(host->Control());
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(memo->ExecImages, nullptr);
    ASSERT_NE(memo->BookmarkImages, nullptr);
    EXPECT_EQ(memo->ExecImages->Name(), "Memo_ExecImages");
    EXPECT_EQ(memo->ExecImages->Count(), 5);
    EXPECT_EQ(memo->BookmarkImages->Name(), "Memo_BookmarkImages");
    EXPECT_EQ(memo->BookmarkImages->Count(), 10);
    EXPECT_EQ(memo->GutterWidth(), 2 * memo->ExecImages->Width() + 4);

    memo->BookmarkCommand('1', false);
    const TBitmap picture = RenderControl(*memo);
    const TImageList& marks = *memo->BookmarkImages;
    const TPoint at{memo->GutterWidth() - marks.Width() - 2, memo->LineHeight() / 2 - marks.Height() / 2};
    const TBitmap drawn = picture.Copy(TRect::At(at, {marks.Width(), marks.Height()}));
    EXPECT_EQ(drawn.ColorAt(marks.Width() / 2, 2), marks.Image(0).ColorAt(marks.Width() / 2, 2));
}

TEST_F(EditorWindowWithTextView, ARenamedBlocksOpenPageTakesTheNewHeader) {
    TCustomUnitContainer& pump = *window_->Unit()->FindUnitByName("Pump");
    NotifyUnits(nullptr, &pump, UnitNotifyCode::OpenUnitPage, 2);
    TypeText("(* kept *)");
    pump.SetProgramName("Valve");
    NotifyUnits(nullptr, &pump, UnitNotifyCode::UnitRenamed);
    window_->FlushViews();
    EXPECT_EQ(pump.GetStText(), "(* kept *)FUNCTION_BLOCK Valve\r\n\r\nEND_FUNCTION_BLOCK;\r\n");
}

}  // namespace
}  // namespace velmora::test
