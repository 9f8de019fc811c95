#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/tests/editor_fixture.h"
#include "desktop/workbench/iec_editor/window/compile_all_dialog.h"
#include "platform/ui/qt_values.h"

namespace velmora::test {
namespace {

// A focusable view that serves the move, layout and compile commands, each answer set by the test.
class TargetView : public QWidget,
                   public IIecMoveObjectTarget,
                   public IVisualToolTarget,
                   public IIecCompileTarget,
                   public IIecLineDebugTarget {
public:
    TargetView() { setFocusPolicy(Qt::StrongFocus); }

    int tag = 1;
    bool canMove = true;
    std::vector<bool> moves;
    std::vector<int> executed;
    bool canSizeToGrid = false;
    bool canAlignToGrid = false;
    bool debugging = false;
    bool canRun = false;
    int runs = 0;

    void MoveObject(bool down) override { moves.push_back(down); }
    bool CanMoveObject(bool /*down*/) override { return canMove; }
    bool HandlesTag(int value) override { return value == 0 || value == tag; }

    bool CanExecute(TVisualCommand command) override {
        if (command == TVisualCommand::SizeToGrid) return canSizeToGrid;
        if (command == TVisualCommand::AlignToGrid) return canAlignToGrid;
        return false;
    }
    void Execute(TVisualCommand command) override { executed.push_back(static_cast<int>(command)); }
    bool GetSnapToGrid() override { return true; }
    bool Supports(TVisualCommand /*command*/) override { return true; }

    bool CanCheckSyntax() override { return true; }
    bool HasUnit() override { return true; }
    bool CanCompile() override { return true; }
    bool CheckSyntax() override { return true; }
    bool Compile(int /*index*/, bool /*silent*/) override { return true; }
    bool GetLineDebug() override { return debugging; }
    void SetLineDebug(bool value) override { debugging = value; }
    void SetDebuggerAttached(bool /*value*/) override {}

    bool CanStop() override { return debugging; }
    bool CanRun() override { return canRun; }
    bool CanStepIn() override { return canRun; }
    bool CanStepOver() override { return canRun; }
    void Stop() override {}
    void Run() override { ++runs; }
    void StepIn() override {}
    void StepOver() override {}
};

class EditorActions : public EditorTest {
protected:
    EditorActions() : module_{new TdmUnitListActions{&window_}} {
        auto* const layout = new QVBoxLayout{&window_};
        layout->addWidget(view_);
        Show(window_);
        view_->setFocus();
        EXPECT_TRUE(ProcessEventsUntil([this] { return QApplication::focusWidget() == view_; }));
    }

    Action& Find(std::string_view name) const { return *module_->FindAction(name); }
    // The caption without the shortcut that a menu shows after it.
    std::string Caption(std::string_view name) const { return FromQt(Find(name).text().section('\t', 0, 0)); }
    bool Enabled(std::string_view name) const {
        Action& action = Find(name);
        action.Update();
        return action.isEnabled();
    }

    QWidget window_;
    TargetView* view_ = new TargetView;
    TdmUnitListActions* module_;
};

TEST_F(EditorActions, AMoveActionIsOfferedOnlyToATargetOfItsTag) {
    EXPECT_TRUE(Enabled("IecMoveObjectUpAction1"));
    EXPECT_FALSE(Enabled("IecMoveObjectUpAction2"));
    ASSERT_TRUE(Find("IecMoveObjectDownAction1").Execute());
    EXPECT_EQ(view_->moves, std::vector<bool>{true});
    view_->tag = 2;
    EXPECT_FALSE(Enabled("IecMoveObjectUpAction1"));
    EXPECT_TRUE(Enabled("IecMoveObjectUpAction2"));
    view_->canMove = false;
    EXPECT_FALSE(Enabled("IecMoveObjectUpAction2"));
}

TEST_F(EditorActions, AlignToGridWithTagOneServesSizeToGridAlone) {
    EXPECT_FALSE(Enabled("VisualAlignToGridAction2"));
    view_->canSizeToGrid = true;
    EXPECT_TRUE(Enabled("VisualAlignToGridAction2"));
    EXPECT_FALSE(Enabled("VisualAlignToGridAction1"));
    ASSERT_TRUE(Find("VisualAlignToGridAction2").Execute());
    EXPECT_EQ(view_->executed, (std::vector<int>{11, 10}));
}

// The combined grid action serves its commands without being an item of its own: the format menu opens on the
// layout submenus.
TEST_F(EditorActions, TheFormatMenuLeavesTheHiddenAlignToGridOut) {
    QMenu* format = nullptr;
    for (QAction* const item : module_->ProgramMenu().actions()) {
        if (FromQt(item->text()) == "Форм&ат"_cp) format = item->menu();
    }
    ASSERT_NE(format, nullptr);
    std::vector<QAction*> shown;
    const auto collect = [&](const auto& self, const QMenu& menu) -> void {
        for (QAction* const item : menu.actions()) {
            if (!item->isVisible()) continue;
            shown.push_back(item);
            if (item->menu() != nullptr) self(self, *item->menu());
        }
    };
    collect(collect, *format);
    EXPECT_EQ(std::ranges::find(shown, &Find("VisualAlignToGridAction2")), shown.end());
    EXPECT_NE(std::ranges::find(shown, &Find("VisualAlignToGridAction1")), shown.end());
    ASSERT_FALSE(format->actions().empty());
    EXPECT_EQ(FromQt(format->actions()[0]->text()), "&Положение"_cp);
}

TEST_F(EditorActions, RunStartsDebuggingAndWhileDebuggingFollowsTheTarget) {
    EXPECT_TRUE(Enabled("IecLinesRunAction1"));
    EXPECT_EQ(Caption("IecLinesRunAction1"), "&Начать отладку"_cp);
    EXPECT_FALSE(Enabled("IecLineDebugAction2"));
    view_->debugging = true;
    EXPECT_FALSE(Enabled("IecLinesRunAction1"));
    EXPECT_EQ(Caption("IecLinesRunAction1"), "&Продолжить"_cp);
    view_->canRun = true;
    EXPECT_TRUE(Enabled("IecLinesStepOverAction1"));
    EXPECT_TRUE(Enabled("IecLineDebugAction2"));
    ASSERT_TRUE(Find("IecLineDebugAction2").Execute());
    EXPECT_FALSE(view_->debugging);
}

TEST_F(EditorActions, AnActionWhoseInterfaceNobodyAnswersIsDisabled) {
    EXPECT_FALSE(Enabled("IecToggleBookmarkAction10"));
    EXPECT_FALSE(Enabled("IecNewVarAction1"));
    EXPECT_FALSE(Enabled("IecProgramItemsCompileAllAction1"));
    EXPECT_EQ(Caption("IecToggleBookmarkAction10"), "Закладка 1&0"_cp);
}

TEST_F(EditorActions, EveryShortcutNamesAKey) {
    for (QObject* const child : module_->children()) {
        if (const auto* const action = dynamic_cast<const Action*>(child)) {
            for (const TShortCut& key : action->ShortCuts()) {
                EXPECT_NE(key.key, TKey::None) << FromQt(action->objectName());
            }
        }
    }
    EXPECT_EQ(Find("CommonUndo1").ShortCuts().size(), 2u);
}

TEST_F(EditorActions, TheDerivedTypeActionTakesOnlyAnotherElementaryType) {
    auto& derived = module_->Get<TIecNewDerivedTypeAction>("IecNewDerivedTypeAction1");
    EXPECT_EQ(derived.ParentTypeNo(), 3);
    derived.SetParentTypeNo(10000);
    EXPECT_EQ(derived.ParentTypeNo(), 3);
    derived.SetParentTypeNo(4);
    EXPECT_EQ(derived.ParentTypeNo(), 4);
}

TEST_F(EditorActions, PopupsPutTheSpecificItemsFirst) {
    QMenu& functions = module_->UnitTreePopup(2);
    ASSERT_GE(functions.actions().size(), 3);
    EXPECT_EQ(FromQt(functions.actions()[0]->text()), "Добавить функцию на языке &ST"_cp);
    EXPECT_EQ(functions.actions()[2], &Find("IecProgramUnitShowSourceAction1"));
    QMenu& program = module_->UnitTreePopup(0);
    EXPECT_EQ(program.actions()[0], &Find("IecProgramUnitShowSourceAction1"));
}

// A palette of diagram elements whose state the test sets.
class FakePalette : public QWidget, public IElementPalette {
public:
    IecLangType language = IecLangType::Fbd;
    int pending = -1;
    bool repeat = false;

    IecLangType PaletteLanguage() override { return language; }
    bool HasDesigner() override { return true; }
    int PendingElement() override { return pending; }
    bool InsertionPending() override { return pending >= 0; }
    void ResetSelection() override { pending = -1; }
    bool SelectElement(int element) override {
        pending = element;
        return true;
    }
    void SetRepeatInsert(bool value) override { repeat = value; }
};

TEST_F(EditorActions, AnElementActionPicksItsElementOnADiagramPaletteOnly) {
    FakePalette palette;
    auto& line = module_->Get<TIecElementAction>("IecLineElementAction");
    auto& select = module_->Get<TIecElementAction>("IecSelectElementAction");
    EXPECT_FALSE(Enabled("IecLineElementAction")) << "no palette";
    for (Action* const action : module_->ElementActions())
        static_cast<TIecElementAction*>(action)->SetPalette(&palette);
    EXPECT_TRUE(Enabled("IecSelectElementAction"));
    EXPECT_TRUE(select.isChecked());
    ASSERT_TRUE(line.Execute());
    EXPECT_EQ(palette.pending, 10);
    line.Update();
    select.Update();
    EXPECT_TRUE(line.isChecked());
    EXPECT_FALSE(select.isChecked());
    ASSERT_TRUE(select.Execute());
    EXPECT_EQ(palette.pending, -1);
    palette.language = IecLangType::St;
    EXPECT_FALSE(Enabled("IecLineElementAction"));
}

class CompileAll : public EditorTest {
protected:
    CompileAll() {
        first_.name = "Boiler";
        first_.needsCompiling = true;
        second_.name = "Pumps";
        third_.name = "Gone";
        third_.missing = true;
        dialog_.SetPrograms({&first_, &second_, &third_});
    }

    FakeProgramItem first_, second_, third_;
    TfmCompileAllDlg dialog_;
};

TEST_F(CompileAll, ProgramsThatNeedCompilingStartMarked) {
    ASSERT_EQ(dialog_.RowCount(), 3);
    EXPECT_TRUE(dialog_.Marked(0));
    EXPECT_FALSE(dialog_.Marked(1));
    EXPECT_TRUE(dialog_.Marked(2));
    EXPECT_EQ(dialog_.CellText(1, 0), "Требуется компиляция"_cp);
    EXPECT_EQ(dialog_.CellText(1, 1), "Нет изменений"_cp);
    EXPECT_EQ(dialog_.CellText(0, 2), "Gone");
    EXPECT_EQ(dialog_.MarkedPrograms(), (std::vector<IIecProgramItem*>{&first_, &third_}));
}

TEST_F(CompileAll, InvertingAllMarksUnmarksAllAndDisablesOk) {
    dialog_.RunCommand(TfmCompileAllDlg::Command::MarkAll);
    EXPECT_TRUE(dialog_.OkButton().isEnabled());
    dialog_.RunCommand(TfmCompileAllDlg::Command::Invert);
    EXPECT_TRUE(dialog_.MarkedPrograms().empty());
    EXPECT_FALSE(dialog_.OkButton().isEnabled());
    QMenu& menu = dialog_.PreparedMenu();
    const auto item = [&](const char* name) { return menu.findChild<QAction*>(name); };
    EXPECT_TRUE(item("N4")->isEnabled());
    EXPECT_FALSE(item("N5")->isEnabled());
}

TEST_F(CompileAll, OkGivesTheMarkedProgramsAndTheBoxCancelLeavesBothAlone) {
    const auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto* const dialog = dynamic_cast<TfmCompileAllDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->StopOnErrorBox().setChecked(true);
            (ok ? dialog->OkButton() : dialog->CancelButton()).click();
        });
    };
    std::vector<IIecProgramItem*> chosen;
    bool stopOnError = false;
    answer(false);
    EXPECT_FALSE(ShowCompileAllDlg({&first_, &second_}, chosen, stopOnError));
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(stopOnError);
    answer(true);
    EXPECT_TRUE(ShowCompileAllDlg({&first_, &second_}, chosen, stopOnError));
    EXPECT_EQ(chosen, std::vector<IIecProgramItem*>{&first_});
    EXPECT_TRUE(stopOnError);
}

TEST_F(CompileAll, AnEmptyFolderGivesNoRowsAndNoOk) {
    TfmCompileAllDlg empty;
    empty.SetPrograms({});
    EXPECT_EQ(empty.RowCount(), 0);
    EXPECT_FALSE(empty.OkButton().isEnabled());
}

}  // namespace
}  // namespace velmora::test
