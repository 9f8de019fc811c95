// The debugger's panels beside a real editor window: they follow its debugging, and what the user does in them
// reaches the window's debugger.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include "desktop/workbench/iec_editor/debug/frames/array_values.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_code_window.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_grid_layouts.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_service_frame.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_vars_frame.h"
#include "desktop/workbench/iec_editor/tests/editor_fixture.h"
#include "desktop/workbench/iec_editor/window/editor_plugin.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/ui/actions.h"
#include "platform/ui/qt_values.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

const std::string kNoProgram = "Нет активной программы или программа не в режиме отладки"_cp;

class DebugFrames : public EditorTest {
protected:
    DebugFrames() {
        window_ = new TfmCustomIecEditor{&sheet_};
        sheet_.SetEditor(window_);
        window_->SetProgramItem(&item_);
        TProgram* const program = MakeProgram("Main", "n := n + 1;\r\nn := n + 2;");
        UnitBuilder{*program}.Var("n", "DINT");
        window_->SetUnit(program);
        IecEditorActivated(window_);
        Show(sheet_);
    }

    std::string Hint(TGridView& grid) {
        std::string hint;
        grid.OnGetGridHint(grid, hint);
        return hint;
    }

    TfrDebugService service_;
    TfrDebugVars vars_;
    FakeProgramItem item_;
    TVelTabSheet sheet_;
    TfmCustomIecEditor* window_ = nullptr;
};

TEST_F(DebugFrames, TheMainWindowsToolBarsFindEveryActionTheEditorLendsThem) {
    StartIecEditor(*QCoreApplication::instance());
    for (const char* name :
         {"IecCompileAll1", "IecCompile1", "IecSyntaxCheck1", "IecDebugRun1", "IecDebugStop1", "IecDebugLine1",
          "IecDebugStepIn1", "IecDebugStepOver1", "IecHorzSpacing1", "IecVertSpacing1"}) {
        const auto& lent = Plugins().placedActions[name];
        ASSERT_TRUE(lent) << name;
        EXPECT_NE(lent(), nullptr) << name;
    }
}

TEST_F(DebugFrames, TheGridsColumnsComeBackFromTheSettingsUnderTheirPanelsNames) {
    vars_.Grids().Points().Columns()[0].SetWidth(123);
    service_.MachineStateGrid().Columns()[0].SetWidth(77);
    TMemIniFile settings;
    SaveDebugGridLayouts(settings, &vars_, &service_);
    EXPECT_NE(settings.ReadString("DebugVarsPanel", "ColumnLayout6").find("123"), std::string::npos);
    EXPECT_NE(settings.ReadString("DebugServicePanel", "ColumnLayout4").find("77"), std::string::npos);
    vars_.Grids().Points().Columns()[0].SetWidth(40);
    service_.MachineStateGrid().Columns()[0].SetWidth(40);
    LoadDebugGridLayouts(settings, &vars_, &service_);
    EXPECT_EQ(vars_.Grids().Points().Columns()[0].Width(), 123);
    EXPECT_EQ(service_.MachineStateGrid().Columns()[0].Width(), 77);
}

TEST_F(DebugFrames, FollowTheWindowIntoDebuggingAndOut) {
    EXPECT_EQ(service_.CodeList().model()->rowCount(), 1);
    EXPECT_EQ(service_.CodeLine(0), kNoProgram);
    EXPECT_FALSE(service_.CodeList().isEnabled());
    EXPECT_EQ(Hint(service_.BreakPointGrid()), kNoProgram);
    EXPECT_EQ(Hint(vars_.Grids().Points()), kNoProgram);

    window_->StepIn();
    ASSERT_TRUE(window_->IsDebugging());
    TDebugger& debugger = *window_->Debugger();
    EXPECT_EQ(service_.Debugger(), &debugger);
    EXPECT_EQ(service_.CodeList().model()->rowCount(), debugger.Host()->GetCodeCount());
    // The listing scrolls as far as its longest line and the gutter before it, not only as the first line is wide.
    std::size_t longest = 0;
    for (int i = 0; i < debugger.Host()->GetCodeCount(); ++i) longest = std::max(longest, service_.CodeLine(i).size());
    const QSize line = service_.CodeList().sizeHintForIndex(service_.CodeList().model()->index(0, 0));
    EXPECT_GE(line.width(),
              QFontMetrics{service_.CodeList().font()}.horizontalAdvance('W') * static_cast<int>(longest) +
                  line.height() + 4);
    EXPECT_EQ(Hint(service_.BreakPointGrid()), "Нет точек останова в программе"_cp);
    EXPECT_EQ(service_.AddressLabel().text().toStdString(), ToUtf8(" Текущий адрес: 00000"_cp));
    service_.StepInAction().Update();
    EXPECT_TRUE(service_.StepInAction().isEnabled());
    EXPECT_GT(vars_.Grids().GlobalVars().Rows().Count(), 4);
    const TImageList* const images = vars_.Grids().Points().Images();
    ASSERT_TRUE(images != nullptr && images->Count() == 18) << "a variable, and the points from 1 on";
    EXPECT_FALSE(images->Image(0).Empty());
    EXPECT_FALSE(images->Image(17).Empty());
    EXPECT_EQ(vars_.Grids().GlobalVars().Images(), images);

    answers = {TModalResult::mrYes};
    ASSERT_TRUE(window_->QueryStopDebug());
    EXPECT_EQ(service_.Debugger(), nullptr);
    EXPECT_EQ(service_.CodeLine(0), kNoProgram);
    EXPECT_EQ(Hint(vars_.Grids().GlobalVars()), kNoProgram);
}

TEST_F(DebugFrames, ACommandLineToggledInTheListingBecomesTheWindowsBreakpoint) {
    window_->StepIn();
    TDebugger& debugger = *window_->Debugger();
    TExecInfo& info = debugger.FindUnitById(window_->Unit()->GetUnitId())->execInfo;
    const TExecEntry& line = ExecEntryAt(info, IndexOfKey(info, 2));
    service_.ToggleBreakpoint(line.firstAddress);
    EXPECT_TRUE(debugger.HasBreakpoint(line.firstAddress));
    EXPECT_TRUE(line.breakpoint);
    EXPECT_EQ(service_.Mark(line.firstAddress), TfrDebugService::LineMark::Breakpoint);
    EXPECT_EQ(service_.BreakPointGrid().Rows().Count(), 1);
    int image = 0;
    service_.BreakPointGrid().OnGetCellImage(service_.BreakPointGrid(), {0, 0}, image);
    EXPECT_EQ(image, 0) << "an enabled breakpoint";
    ASSERT_EQ(service_.BreakPointGrid().Images()->Count(), 2);
    EXPECT_FALSE(service_.BreakPointGrid().Images()->Image(1).Empty());

    window_->Run();
    EXPECT_EQ(debugger.State(), TDebuggerState::AtBreakpoint);
    std::string address;
    service_.MachineStateGrid().OnGetCellText(service_.MachineStateGrid(), {1, 0}, address);
    EXPECT_EQ(address, Format("%.5d", line.firstAddress));

    service_.ToggleBreakpoint(line.firstAddress);
    EXPECT_FALSE(debugger.HasBreakpoint(line.firstAddress));
    EXPECT_FALSE(line.breakpoint);
    EXPECT_EQ(service_.Mark(line.firstAddress), TfrDebugService::LineMark::None);
    EXPECT_EQ(service_.BreakPointGrid().Rows().Count(), 0);
}

TEST_F(DebugFrames, StepsFromTheListingAskToRebuildAChangedProgram) {
    window_->StepIn();
    TDebugger& debugger = *window_->Debugger();
    service_.StepInAction().Execute();
    EXPECT_EQ(debugger.Host()->GetCP(), 1);
    window_->Unit()->SetChanged(true);
    answers = {TModalResult::mrCancel};
    service_.StepInAction().Execute();
    EXPECT_EQ(debugger.Host()->GetCP(), 1);
    EXPECT_EQ(debugger.State(), TDebuggerState::Paused);
    answers = {TModalResult::mrNo};
    service_.StepOverAction().Execute();
    EXPECT_EQ(debugger.Host()->GetCP(), 2);
}

// Each panel's popup by its own actions, "-" for a separator; the shared actions of the unit list are left out.
TEST_F(DebugFrames, EachPanelHasItsPopupAndTheSourceButtonSpeaksOfTheSelectedCommand) {
    const auto entries = [this](const char* name) {
        std::vector<std::string> names;
        const QMenu* const menu = service_.findChild<QMenu*>(name);
        if (menu == nullptr) return std::vector<std::string>{"no menu"};
        for (const QAction* const action : menu->actions()) {
            if (!action->objectName().startsWith("Iec"))
                names.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
        }
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(entries("Exec_Menu"),
              (Names{"aExe_StepIn", "aExe_StepOver", "-", "aExe_ShowSource", "-", "aExe_CopyCode"}));
    EXPECT_EQ(entries("MachineState_Menu"), (Names{"aExe_ShowError", "-"}));
    for (const char* const name : {"BreakPoints_Menu", "CallStack_Menu", "ParamStack_Menu"})
        EXPECT_NE(entries(name), Names{"no menu"}) << name;

    EXPECT_EQ(service_.ShowSourceAction().statusTip(), ToQt("Переход к исходному тексту команды"_cp));
    QWidget* button = nullptr;
    for (QToolBar* const bar : service_.findChildren<QToolBar*>()) {
        if (bar->actions().contains(&service_.ShowSourceAction()))
            button = bar->widgetForAction(&service_.ShowSourceAction());
    }
    ASSERT_NE(button, nullptr);
    struct TipCatcher : QObject {
        QString tip;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::StatusTip) tip = static_cast<QStatusTipEvent*>(event)->tip();
            return false;
        }
    } catcher;
    button->parentWidget()->installEventFilter(&catcher);
    QEvent enter{QEvent::Enter};
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_EQ(catcher.tip, ToQt("Переход к исходному тексту выбранной команды"_cp));
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

class ArrayDialogs : public EditorTest {};

TEST_F(ArrayDialogs, ElementsOfTwoDimensionsAreNamedByTheirBoundsAndEditedOnACopy) {
    VmArrayDescriptor descriptor{};
    descriptor.elementType = TBasicType::Int;
    descriptor.elementSize = 1;
    descriptor.elementCount = 6;
    descriptor.dimensions = 2;
    descriptor.bounds[0] = {1, 2};
    descriptor.bounds[1] = {0, 2};
    std::vector<VmCell> cells(6);
    TfmArrayValuesRTTI dialog{descriptor, cells, "INT"};
    TGridView& grid = dialog.Frame().Grid();
    ASSERT_EQ(grid.Rows().Count(), 6);
    EXPECT_EQ(dialog.Frame().ElementText(0), "[1, 0]");
    EXPECT_EQ(dialog.Frame().ElementText(5), "[2, 2]");
    std::string text = "12";
    grid.OnSetEditText(grid, {1, 4}, text);
    EXPECT_EQ(dialog.Cells()[4].Get<std::int16_t>(), 12);
    EXPECT_EQ(cells[4].Get<std::int16_t>(), 0) << "the machine's array changes only after OK";
    text = "twelve";
    EXPECT_ANY_THROW(grid.OnSetEditText(grid, {1, 4}, text));
    EXPECT_EQ(dialog.Cells()[4].Get<std::int16_t>(), 12);
    EXPECT_FALSE(messageBoxes.empty());
}

// The program goes on while the dialog is open: OK writes the element typed in, and leaves the others to the program.
TEST_F(ArrayDialogs, OkWritesOnlyTheElementTypedInAndTheProgramKeepsTheRest) {
    ProgramBuilder program;
    program.AddArray("Row", "INT", {{1, 5}});
    program.Main().Var("arr", "Row").Var("i", "INT").Body("FOR i := 1 TO 5 DO arr[i] := arr[i] + i; END_FOR;");
    TDebugger debugger;
    debugger.PreparePointTables(0);
    debugger.LoadProgram(program.Compile(), "Main", 1);
    const auto element = [&](int index) {
        return VmGetArrayCells(*debugger.Host()->Machine(), 0)[static_cast<std::size_t>(index)].Get<std::int16_t>();
    };
    const auto runCycles = [&](int count) {
        for (int cycle = 0; cycle < count; ++cycle) debugger.Run();
    };
    runCycles(2);
    ASSERT_EQ(element(4), 10);

    const auto answer = [&](std::string_view typed) {
        QTimer::singleShot(0, [&, typed] {
            auto* const dialog = dynamic_cast<TfmArrayValuesRTTI*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            runCycles(3);
            if (!typed.empty()) {
                Show(*dialog);
                TGridView& grid = dialog->Frame().Grid();
                grid.SetFocus();
                grid.SetCursorCell({1, 2});
                PressKey(TKey::F2);
                TypeText(typed);
            }
            // OK commits the cell still in edit.
            for (QPushButton* const button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == "OK") button->click();
            }
        });
    };
    answer("");
    ASSERT_TRUE(EditArrayValues(debugger, 0, "INT"));
    EXPECT_EQ(element(0), 5) << "an OK without an edit writes nothing";
    EXPECT_EQ(element(4), 25);
    answer("77");
    ASSERT_TRUE(EditArrayValues(debugger, 0, "INT"));
    EXPECT_EQ(element(2), 77);
    EXPECT_EQ(element(0), 8);
    EXPECT_EQ(element(1), 16);
    EXPECT_EQ(element(4), 40);
}
}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

class DumpWindow : public EditorTest {};

TEST_F(DumpWindow, F12WritesTheTreeIntoTheTemporaryFolderOrSaysWhyNot) {
    TfmDebugCode window;
    auto* const top = new QTreeWidgetItem{&window.Tree(), QStringList{"STATEMENT_LIST (1)"}};
    new QTreeWidgetItem{top, QStringList{":= (3)"}};
    const std::filesystem::path file = TemporaryFolder() / "ControlTree.txt";
    window.SaveTree();
    EXPECT_EQ(ReadWholeFile(file), std::optional<std::string>{"STATEMENT_LIST (1)\r\n\t:= (3)\r\n"});
    EXPECT_TRUE(messageBoxes.empty());

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    window.SaveTree();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, Format("Не удается записать файл %s."_cp, FromUtf8(file.string())));
    std::filesystem::remove(file);
}

class ZonedItem : public FakeProgramItem {
public:
    std::string GetTimeZoneRule() override { return "MSK-3"; }
};

class ProjectZone : public EditorTest {};

TEST_F(ProjectZone, ADebuggedProgramRunsInTheProjectsTimeZone) {
    ZonedItem item;
    TVelTabSheet sheet;
    auto* const window = new TfmCustomIecEditor{&sheet};
    sheet.SetEditor(window);
    window->SetProgramItem(&item);
    TProgram* const program = MakeProgram("Main", "n := n + 1;");
    UnitBuilder{*program}.Var("n", "DINT");
    window->SetUnit(program);
    window->ActivateEditorNotifyLink();
    window->StepIn();
    ASSERT_TRUE(window->IsDebugging());
    EXPECT_EQ(window->Debugger()->TimeZoneText(), "MSK-3");
    ASSERT_TRUE(window->Debugger()->Host()->TimeZone().has_value());
    window->SetProgramItem(nullptr);
}

}  // namespace
}  // namespace velmora::test
