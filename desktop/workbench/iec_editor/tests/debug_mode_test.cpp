#include <gtest/gtest.h>

#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/iec_editor/tests/editor_fixture.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/shell/editor_tab.h"
#include "platform/os/cp1251.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

class DebugMode : public EditorTest {
protected:
    void Open(std::string_view body) {
        window_ = new TfmCustomIecEditor{&sheet_};
        sheet_.SetEditor(window_);
        window_->SetProgramItem(&item_);
        TProgram* const program = MakeProgram("Main", body);
        UnitBuilder{*program}.Var("n", "DINT");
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

}  // namespace
}  // namespace velmora::test
