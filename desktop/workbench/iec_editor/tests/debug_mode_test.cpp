#include <gtest/gtest.h>

#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/iec_editor/tests/editor_fixture.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/base/exception.h"
#include "platform/base/scope_exit.h"
#include "platform/os/cp1251.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

// A project of five points, and a row whose number lies beyond them.
class PointsItem : public FakeProgramItem {
public:
    bool ReadDebugPoints(std::int32_t& maxRows, std::vector<TDebugPointRow>& rows) override {
        maxRows = 5;
        rows.clear();
        for (std::int32_t no : {1, 2, 3, 4, 5, 9}) {
            TDebugPointRow& row = rows.emplace_back();
            row.pointNo = no;
            row.pointId = 100 + no;
            row.daType = static_cast<std::int32_t>(TBasicType::Lreal);
            row.startValue = no * 10;
        }
        return true;
    }
};

// A project whose points cannot be read: the connection is lost, or the user declines to log in again.
class LostItem : public FakeProgramItem {
public:
    bool declined = false;
    bool ReadDebugPoints(std::int32_t& /*maxRows*/, std::vector<TDebugPointRow>& /*rows*/) override {
        if (declined) throw EAbort{};
        throw std::runtime_error{"connection lost\r\nto the server"};
    }
};

class DebugMode : public EditorTest {
protected:
    void Open(std::string_view body, bool withPoints = false) {
        window_ = new TfmCustomIecEditor{&sheet_};
        sheet_.SetEditor(window_);
        window_->SetProgramItem(withPoints ? &pointsItem_ : &item_);
        TProgram* const program = MakeProgram("Main", body);
        UnitBuilder{*program}.Var("n", "DINT");
        if (withPoints) UnitBuilder{*program}.Var("w", "LREAL").Reads(101).Var("v", "LREAL").Writes(105);
        window_->SetUnit(program);
        window_->ActivateEditorNotifyLink();
        Show(sheet_);
    }
    TProgram& Program() const { return *window_->Unit(); }
    std::int32_t N() const {
        TDebugSegment segment;
        window_->Debugger()->GetGlobalSegment(segment);
        const auto found = std::ranges::find(*segment.names, "n", &TDebugVarName::name);
        return segment.cells[static_cast<std::size_t>(found - segment.names->begin())].Get<std::int32_t>();
    }

    FakeProgramItem item_;
    PointsItem pointsItem_;
    LostItem lostItem_;
    TVelTabSheet sheet_;
    TfmCustomIecEditor* window_ = nullptr;
};

TEST_F(DebugMode, RunsCyclesOnTheTimerUpToTheLimitAndLeavesReadOnly) {
    Open("n := n + 1;");
    EXPECT_EQ(window_->CycleSize(), 500);
    window_->SetCycleSize(0);
    window_->SetCycleLimit(-1);
    EXPECT_TRUE(window_->CycleSize() == 500 && window_->CycleLimit() == 0);
    window_->SetCycleSize(10);
    window_->SetCycleLimit(3);

    window_->Run();
    ASSERT_TRUE(window_->IsDebugging());
    EXPECT_TRUE(window_->ReadOnly());
    EXPECT_EQ(output_.Line(output_.Count() - 1), "Начата отладка программы \"Main\""_cp);
    ASSERT_TRUE(ProcessEventsUntil([&] { return window_->Debugger()->State() == TDebuggerState::Paused; }));
    EXPECT_EQ(N(), 3);
    EXPECT_EQ(window_->StatusText(2), "Текущий цикл: 3 из 3"_cp);
    EXPECT_EQ(window_->StatusText(3), "Режим отладки: Пауза"_cp);
    EXPECT_TRUE(window_->CanRun() && !window_->CanStop());

    // Yes or No: No keeps debugging.
    answers = {TModalResult::mrNo};
    EXPECT_FALSE(window_->QueryStopDebug());
    EXPECT_TRUE(window_->IsDebugging());
    EXPECT_EQ(messageBoxes.back().text, "Остановить отладку программы \"Main\"?"_cp);
    EXPECT_EQ(messageBoxes.back().buttons, (std::vector{TModalResult::mrYes, TModalResult::mrNo}));
    answers = {TModalResult::mrYes};
    EXPECT_TRUE(window_->QueryStopDebug());
    EXPECT_FALSE(window_->IsDebugging());
    EXPECT_FALSE(window_->ReadOnly());
    EXPECT_EQ(window_->StatusText(3), "Режим редактирования"_cp);
}

TEST_F(DebugMode, AnEndlessLoopStopsWithTheCriticalErrorBox) {
    Open("WHILE TRUE DO\r\nn := n + 1;\r\nEND_WHILE;");
    answers = {TModalResult::mrOk, TModalResult::mrOk};
    window_->Run();
    ASSERT_TRUE(window_->IsDebugging());
    ASSERT_FALSE(messageBoxes.empty());
    EXPECT_EQ(messageBoxes.back().text,
              "Программа остановлена из-за критической ошибки. Дальнейшее исполнение программы невозможно."_cp);
    EXPECT_EQ(window_->Debugger()->Host()->GetLastError(), 106);
    EXPECT_EQ(window_->StatusText(3), "Режим отладки: Пауза"_cp);
    window_->StepIn();
    EXPECT_EQ(messageBoxes.size(), 2U);
}

TEST_F(DebugMode, ErrorsInTheProgramStartNoDebugging) {
    Open("n := ;");
    answers = {TModalResult::mrOk};
    window_->StepOver();
    EXPECT_FALSE(window_->IsDebugging());
    EXPECT_EQ(messageBoxes.back().text, "Обнаружены ошибки. Отладка программы невозможна."_cp);
}

// The reason reaches the output pane; a declined login is no unexpected error; the window stays out of debug mode.
TEST_F(DebugMode, AStartThatCannotReadThePointsSaysWhyAndLeavesTheWindowWritable) {
    Open("n := n + 1;");
    window_->SetProgramItem(&lostItem_);
    for (const bool declined : {false, true}) {
        lostItem_.declined = declined;
        output_.Clear();
        answers = {TModalResult::mrOk};
        window_->Run();
        EXPECT_FALSE(window_->IsDebugging());
        EXPECT_FALSE(window_->ReadOnly());
        EXPECT_EQ(messageBoxes.back().text, "Отладка программы прервана из-за неожиданной ошибки."_cp);
        std::vector<std::string> lines;
        for (int i = 0; i < output_.Count(); ++i) lines.push_back(output_.Line(i));
        const std::vector<std::string> tail{lines.end() - (declined ? 1 : 2), lines.end()};
        const std::vector<std::string> expected =
            declined ? std::vector<std::string>{"Отладка программы прервана из-за неожиданной ошибки"_cp}
                     : std::vector<std::string>{"Неожиданная ошибка: connection lost to the server"_cp,
                                                "Отладка программы прервана из-за неожиданной ошибки"_cp};
        EXPECT_EQ(tail, expected) << "declined " << declined;
        if (declined) {
            EXPECT_EQ(lines[lines.size() - 2].find("Неожиданная"_cp), std::string::npos);
        }
    }
}

TEST_F(DebugMode, BreakpointsFromTheDebugFramesArmTheDebuggerAndFlagTheEntries) {
    Open("n := n + 1;\r\nn := n + 2;");
    window_->StepIn();
    ASSERT_TRUE(window_->IsDebugging());
    TDebugger& debugger = *window_->Debugger();
    TExecInfo& info = debugger.FindUnitById(Program().GetUnitId())->execInfo;
    const TExecEntry& line = ExecEntryAt(info, IndexOfKey(info, 2));
    const auto notify = [&](DebugNotifyCode code, int address) {
        GetDebugNotifyCenter().Notify(debugger.NotifyId(), static_cast<int>(code), address);
    };
    notify(DebugNotifyCode::BreakpointSet, line.firstAddress);
    EXPECT_TRUE(debugger.HasBreakpoint(line.firstAddress) && line.breakpoint);
    notify(DebugNotifyCode::BreakpointSet, line.firstAddress);
    EXPECT_EQ(debugger.Breakpoints().size(), 1U);
    window_->Run();
    EXPECT_EQ(debugger.State(), TDebuggerState::AtBreakpoint);
    EXPECT_EQ(debugger.Host()->GetCP(), line.firstAddress);
    // -1 clears the flags of the views, not the debugger's breakpoints.
    notify(DebugNotifyCode::BreakpointRemoved, -1);
    EXPECT_FALSE(line.breakpoint);
    EXPECT_TRUE(debugger.HasBreakpoint(line.firstAddress));
    notify(DebugNotifyCode::BreakpointRemoved, line.firstAddress);
    EXPECT_FALSE(debugger.HasBreakpoint(line.firstAddress));
}

// A function whose page is opened only while debugging: its breakpoint stops the run, and a page opened again, or
// by the stop itself, shows the mark and where execution stands.
TEST_F(DebugMode, APageOpenedWhileDebuggingIsBoundAndItsBreakpointStopsTheRun) {
    window_ = new TfmCustomIecEditor{&sheet_};
    sheet_.SetEditor(window_);
    window_->SetProgramItem(&item_);
    TProgram* const program = MakeProgram("Main", "n := n + 1;\r\nm := Inc(n);\r\nn := m;", {"Inc"});
    UnitBuilder{*program}.Var("n", "DINT").Var("m", "DINT");
    TFunction& inc = program->GetFunction(0);
    inc.Template()->Outputs().GetItem(0).SetTypeNo(kDintType);
    inc.UpdateResultType();
    UnitBuilder{inc}.Input("X", "DINT").Body("Result := X + 1;\nResult := Result * 2;");
    program->SetChanged(false);
    window_->SetUnit(program);
    window_->ActivateEditorNotifyLink();
    Show(sheet_);
    window_->StepIn();
    ASSERT_TRUE(window_->IsDebugging());
    TDebugger& debugger = *window_->Debugger();

    NotifyUnits(nullptr, &inc, UnitNotifyCode::OpenUnitPage, 2);
    LinesView& opened = *MadeViews().back();
    ASSERT_NE(opened.execInfo, nullptr) << "the page is bound to its unit's positions";
    opened.ToggleBreakpoint(2);
    const TExecEntry& line = ExecEntryAt(*opened.execInfo, IndexOfKey(*opened.execInfo, 2));
    ASSERT_TRUE(debugger.HasBreakpoint(line.firstAddress)) << "the toggle reached the debugger";

    window_->CloseWithQuestion(window_->IndexOfPage(&inc), true);
    const std::size_t made = MadeViews().size();
    window_->Run();
    ASSERT_EQ(debugger.State(), TDebuggerState::AtBreakpoint);
    EXPECT_EQ(debugger.Host()->GetCP(), line.firstAddress);
    ASSERT_EQ(MadeViews().size(), made + 1);
    LinesView& shown = *MadeViews().back();
    EXPECT_EQ(window_->PageUnit(window_->ActivePageIndex()).GetProgramName(), "Inc") << "the stop opened the page";
    EXPECT_EQ(shown.currentEntry, IndexOfKey(*shown.execInfo, 2));
    EXPECT_TRUE(shown.marks[2]) << "the debugger's breakpoint shows on the new page";
    shown.ToggleBreakpoint(2);
    EXPECT_FALSE(debugger.HasBreakpoint(line.firstAddress));
}

// A run asks to rebuild only when the program changed after its image was built; saving it changes nothing for the
// image. Cancel keeps the run paused, No goes on with the old image and asks no more until the next change.
TEST_F(DebugMode, TheRebuildQuestionComesForAChangeAndNotForASave) {
    Open("n := n + 1;");
    Program().SetChanged(true);
    window_->StepIn();
    ASSERT_TRUE(window_->IsDebugging());
    TDebugger& debugger = *window_->Debugger();
    window_->ClearModified();
    window_->StepIn();
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front().text;

    Program().SetChanged(true);
    answers = {TModalResult::mrCancel};
    window_->StepIn();
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(messageBoxes[0].text, "Программа \"Main\" была изменена. Построить исполняемый код заново?"_cp);
    EXPECT_EQ(debugger.State(), TDebuggerState::Paused);
    const std::int32_t before = N();
    answers = {TModalResult::mrNo};
    window_->StepOver();
    window_->StepOver();
    EXPECT_EQ(messageBoxes.size(), 2U);
    EXPECT_GT(N(), before) << "the old image ran on";
}

// The program freed under a window that debugs it: debugging ends, and the commands find no program to run.
TEST_F(DebugMode, DebuggingEndsWithTheProgram) {
    Open("n := n + 1;");
    window_->StepIn();
    ASSERT_TRUE(window_->IsDebugging());
    window_->Unit()->Free();
    EXPECT_FALSE(window_->IsDebugging());
    EXPECT_FALSE(window_->ReadOnly());
    EXPECT_TRUE(window_->QueryStopDebug());
    answers = {TModalResult::mrOk};
    window_->Run();
    EXPECT_FALSE(window_->IsDebugging());
    EXPECT_EQ(messageBoxes.back().text, "Не найдена программа компиляции"_cp);
}

// The messages pane takes the machine's information and debug lines; its dump of every point it loads stays out.
TEST_F(DebugMode, TheMachinesDebugLinesReachTheMessagesAndItsDumpStaysOut) {
    InstallVmLog();
    const ScopeExit removed{[] { RemoveVmLog(); }};
    Open("v := w + 1.0;", true);
    window_->SetCycleLimit(2);
    window_->Run();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window_->Debugger()->State() == TDebuggerState::Paused; }));
    bool cycle = false;
    for (int line = 0; line < output_.Count(); ++line) {
        cycle = cycle || output_.Line(line).find("Run cycle 1") != std::string::npos;
        EXPECT_EQ(output_.Line(line).find("Load point"), std::string::npos) << output_.Line(line);
    }
    EXPECT_TRUE(cycle);
}

TEST_F(DebugMode, TheProgramWorksOnTheProjectsPointsAndTheHighestIsRetained) {
    Open("v := w + 1.0;", true);
    window_->Run();
    ASSERT_TRUE(window_->IsDebugging());
    TDebugger& debugger = *window_->Debugger();
    const DebugPointTables& points = debugger.PointTables();
    ASSERT_EQ(points.Count(), 6);
    EXPECT_EQ(points.values[5].value, 11.0);
    EXPECT_EQ(points.values[3].value, 30.0);
    ASSERT_TRUE(debugger.HasRetention());
    EXPECT_EQ(debugger.Retention().capacity, 6);
    EXPECT_GT(DboperWritePoint(debugger.Retention(), 5, kDboperStatusAndValue, points.configs[5], points.values[5]), 0);
    bool skipped = false;
    for (int line = 0; line < output_.Count(); ++line) {
        skipped = skipped || output_.Line(line) == "Точка с номером 9 вне диапазона 1..5 пропущена"_cp;
    }
    EXPECT_TRUE(skipped);
}

}  // namespace
}  // namespace velmora::test
