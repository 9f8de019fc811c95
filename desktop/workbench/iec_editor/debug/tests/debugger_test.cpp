#include <gmock/gmock.h>

#include "desktop/iec/model/editing/notifications.h"
#include "desktop/workbench/iec_editor/debug/debug_points.h"
#include "desktop/workbench/iec_editor/debug/debugger.h"
#include "platform/os/cp1251.h"
#include "runtime/plcvm/lib/image/opcodes.h"
#include "tests/support/iec/program_builder.h"

namespace velmora::test {
namespace {

using testing::ElementsAre;

FlagSet<InvalidRule> BitsOfRule(std::uint32_t bits) {
    return FlagSet<InvalidRule>{static_cast<FlagSet<InvalidRule>::Word>(bits)};
}

class Debugging : public testing::Test {
protected:
    Debugging() {
        link_.handler = [this](int code, const std::any&) { codes_.push_back(code); };
        debugger_.SetNotifyId(GetDebugNotifyCenter().NewLinkId());
        link_.channel = debugger_.NotifyId();
        GetDebugNotifyCenter().AddLink(link_);
        debugger_.SetWarningHandler([this](const std::string& text) { warnings_.push_back(text); });
    }
    ~Debugging() override { GetDebugNotifyCenter().RemoveLink(link_); }

    void Load(int maxRows = 0) {
        debugger_.PreparePointTables(maxRows);
        debugger_.LoadProgram(program_.Compile(), "Main", 7);
    }

    const VmCell& Global(std::string_view name) const {
        TDebugSegment segment;
        EXPECT_TRUE(debugger_.GetGlobalSegment(segment));
        for (std::size_t i = 0; i < segment.names->size(); ++i) {
            if ((*segment.names)[i].name == name) return segment.cells[i];
        }
        throw std::invalid_argument{std::string{name}};
    }
    std::string GlobalText(std::string_view name, bool showTimer = false) const {
        TDebugSegment segment;
        debugger_.GetGlobalSegment(segment);
        const auto found = std::ranges::find(*segment.names, name, &TDebugVarName::name);
        return VarValueText(segment, debugger_, static_cast<int>(found - segment.names->begin()), false, showTimer);
    }
    std::int32_t Cp() const { return debugger_.Host()->GetCP(); }
    const TDebuggerItem& Unit(std::string_view name) {
        const auto found = std::ranges::find(debugger_.Units(), name, &TDebuggerItem::name);
        if (found == debugger_.Units().end()) throw std::invalid_argument{std::string{name}};
        return *found;
    }
    // The first command of a line of a unit.
    std::int32_t LineAddress(std::string_view unit, int line) {
        const TExecInfo& info = Unit(unit).execInfo;
        return ExecEntryAt(info, IndexOfKey(info, line)).firstAddress;
    }

    ProgramBuilder program_;
    TDebugger debugger_;
    TDebugNotifyLink link_;
    std::vector<int> codes_;
    std::vector<std::string> warnings_;
};

TEST_F(Debugging, CycleLimitRunsThatManyCyclesAndThenStops) {
    program_.Main().Var("n", "INT").Body("n := n + 1;");
    debugger_.SetCycleLimit(3);
    Load();
    ASSERT_EQ(TDebugger::GetDebuggerCount(), 1);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        ASSERT_NE(debugger_.State(), TDebuggerState::StopRequested);
        debugger_.Run();
        EXPECT_EQ(Global("n").Get<std::int16_t>(), cycle);
        EXPECT_EQ(debugger_.GetRunCount(), cycle);
        EXPECT_EQ(debugger_.WorkHeader().cycleNo, cycle);
    }
    EXPECT_EQ(debugger_.State(), TDebuggerState::StopRequested);
    EXPECT_FALSE(debugger_.Positioned());
    // A later run counts again from the start.
    debugger_.Run();
    EXPECT_EQ(debugger_.GetRunCount(), 1);
    EXPECT_EQ(debugger_.State(), TDebuggerState::Running);
    EXPECT_THAT(std::vector(codes_.begin(), codes_.begin() + 3), ElementsAre(11, 12, 1));
}

TEST_F(Debugging, EndlessLoopEndsAtTheCommandLimitAsACriticalError) {
    program_.Main().Var("n", "DINT").Body("WHILE TRUE DO\nn := n + 1;\nEND_WHILE;");
    Load();
    debugger_.Run();
    EXPECT_EQ(debugger_.Host()->GetLastError(), 106);
    EXPECT_EQ(debugger_.State(), TDebuggerState::Paused);
    ASSERT_EQ(warnings_.size(), 1U);
    // Every further attempt shows the box again and executes nothing.
    codes_.clear();
    debugger_.StepInCommand();
    EXPECT_EQ(warnings_.size(), 2U);
    EXPECT_THAT(codes_, ElementsAre(12));
    EXPECT_EQ(VmErrorText(debugger_.Host()->GetLastError(), true), "Превышен лимит команд для исполнения (код 106)"_cp);
}

TEST_F(Debugging, BreakpointOnTheFirstCommandStopsOnceAndIsLeftByTheNextRun) {
    program_.Main().Var("n", "INT").Body("n := n + 1;");
    Load();
    debugger_.AddBreakpoint(0, true);
    debugger_.Run();
    EXPECT_EQ(debugger_.State(), TDebuggerState::AtBreakpoint);
    EXPECT_EQ(Cp(), 0);
    EXPECT_EQ(Global("n").Get<std::int16_t>(), 0);
    debugger_.Run();
    EXPECT_EQ(debugger_.State(), TDebuggerState::Running);
    EXPECT_EQ(Global("n").Get<std::int16_t>(), 1);
    // The stop before the first command and the run after it are one cycle.
    EXPECT_EQ(debugger_.WorkHeader().cycleNo, 1);
    EXPECT_EQ(debugger_.GetRunCount(), 1);
}

TEST_F(Debugging, ARunThatHaltsOnTheFirstCommandAfterTheCycleLimitIsAtTheBreakpoint) {
    program_.Main().Var("n", "INT").Body("n := n + 1;");
    debugger_.SetCycleLimit(1);
    Load();
    debugger_.AddBreakpoint(0, true);
    debugger_.Run();
    debugger_.Run();
    ASSERT_EQ(debugger_.State(), TDebuggerState::StopRequested);
    codes_.clear();
    debugger_.Run();
    EXPECT_EQ(debugger_.State(), TDebuggerState::AtBreakpoint);
    EXPECT_EQ(Cp(), 0);
    EXPECT_EQ(debugger_.GetRunCount(), 0);
    EXPECT_THAT(codes_, ElementsAre(11, 12, 1));
}

TEST_F(Debugging, BreakpointInAFunctionStopsThereWithTheCallStack) {
    program_.AddFunction("Twice", "INT").Input("X", "INT").Body("Result := X;\nResult := Result * 2;");
    program_.Main().Var("n", "INT").Var("m", "INT").Body("n := n + 1;\nm := Twice(n);\nn := n + 1;");
    Load();
    const std::int32_t address = LineAddress("Twice", 2);
    const std::uint32_t word = debugger_.Host()->GetCode()[address].opcodeWord;
    debugger_.AddBreakpoint(address, true);
    ASSERT_TRUE(debugger_.HasBreakpoint(address));
    debugger_.Run();
    ASSERT_EQ(debugger_.State(), TDebuggerState::AtBreakpoint);
    EXPECT_EQ(Cp(), address);
    const std::vector<TDebugStackLine> stack = debugger_.GetCallStack();
    ASSERT_EQ(stack.size(), 2U);
    EXPECT_EQ(stack[0].text, "MAIN");  // the program, named Main, is the outermost level
    EXPECT_EQ(stack[1].text, "Twice");
    std::int32_t unitId = 0;
    int entry = 0;
    EXPECT_TRUE(debugger_.GetCurrentPosition(unitId, entry));
    EXPECT_EQ(unitId, Unit("Twice").unitId);

    debugger_.RemoveBreakpoint(address);
    EXPECT_EQ(debugger_.Host()->GetCode()[address].opcodeWord, word);
    debugger_.Run();
    EXPECT_EQ(debugger_.State(), TDebuggerState::Running);
    EXPECT_EQ(Global("m").Get<std::int16_t>(), 2);
    EXPECT_EQ(Global("n").Get<std::int16_t>(), 2);
}

TEST_F(Debugging, StepOverCommandPassesLibraryAndUserCallsButStaysInTheFunction) {
    program_.AddFunction("Clip", "LREAL")
        .Input("X", "LREAL")
        .Body("Result := MAX_LREAL(X, 2.0);\nResult := Result + 1.0;");
    program_.Main().Var("n", "LREAL").Var("m", "LREAL").Body("n := n + 4.0;\nm := Clip(n);\nn := m;");
    Load();
    const std::span<VmCommand> code = debugger_.Host()->GetCode();
    const auto isCall = [&](std::int32_t a, bool user) {
        if (code[a].Opcode() != VmOpcode::Call) return false;
        return code[a].src1.Get<VmCallTarget>().kind.IsProgramCode() == user;
    };
    const TDebuggerItem& clip = Unit("Clip");
    std::int32_t libraryCall = -1;
    for (std::int32_t a = clip.firstAddress; a < clip.firstAddress + clip.commandCount; ++a) {
        if (isCall(a, false)) libraryCall = a;
    }
    ASSERT_GE(libraryCall, 0) << "MAX is not a call";
    debugger_.AddBreakpoint(libraryCall, true);
    debugger_.Run();
    ASSERT_EQ(Cp(), libraryCall);
    debugger_.StepOverCommand();
    EXPECT_EQ(Cp(), libraryCall + 1) << "a library call pushes no frame";
    EXPECT_EQ(debugger_.State(), TDebuggerState::SteppedOver);

    // Over a user call: after the callee's return, at the command after the CALL.
    debugger_.RemoveBreakpoint(libraryCall);
    debugger_.Run();
    std::int32_t userCall = -1;
    for (std::int32_t a = 0; a < debugger_.Host()->GetCodeCount(); ++a) {
        if (isCall(a, true)) userCall = a;
    }
    ASSERT_GE(userCall, 0);
    debugger_.AddBreakpoint(userCall, true);
    debugger_.Run();
    ASSERT_EQ(Cp(), userCall);
    debugger_.StepOverCommand();
    EXPECT_EQ(Cp(), userCall + 1);
    EXPECT_EQ(debugger_.FindCurrentUnit()->name, "Main");
    EXPECT_EQ(debugger_.Host()->GetCSP(), 0);
}

TEST_F(Debugging, LineStepsGoLineByLineAndOverCalls) {
    program_.AddFunction("Inc", "INT").Input("X", "INT").Body("Result := X + 1;");
    program_.Main().Var("a", "INT").Var("b", "INT").Body("a := 1;\nb := Inc(a);\na := b;");
    Load();
    const auto line = [&] {
        std::int32_t unit = 0;
        int entry = 0;
        debugger_.GetCurrentPosition(unit, entry);
        TDebuggerItem* const item = debugger_.FindUnitById(unit);
        return item == nullptr || entry < 0 ? -1 : ExecEntryAt(item->execInfo, entry).sourcePos;
    };
    // Line by line through the program, over the call.
    std::vector<int> lines;
    debugger_.StepOverLine();  // only resets
    EXPECT_EQ(Cp(), 0);
    EXPECT_EQ(debugger_.State(), TDebuggerState::SteppedOver);
    while (Cp() != -1 && lines.size() < 20) {
        EXPECT_EQ(debugger_.FindCurrentUnit()->name, "Main");
        lines.push_back(line());
        debugger_.StepOverLine();
    }
    EXPECT_THAT(lines, testing::IsSupersetOf({1, 2, 3}));
    EXPECT_TRUE(std::ranges::is_sorted(lines));
    EXPECT_EQ(Global("b").Get<std::int16_t>(), 2);
    debugger_.StepInLine();
    EXPECT_EQ(Cp(), 0) << "after the end a step only resets";

    // Stepping in enters the function.
    while (line() != 2) debugger_.StepInLine();
    debugger_.StepInLine();
    EXPECT_EQ(debugger_.FindCurrentUnit()->name, "Inc");
}

// A free run must leave every value where stepping command by command leaves it.
TEST_F(Debugging, FreeRunsEndWhereCommandStepsEnd) {
    program_.AddFunction("Mix", "DINT")
        .Input("X", "DINT")
        .Body("Result := X * 3 MOD 17;\nIF Result > 8 THEN\nResult := Result - MAX_DINT(X, 3);\nEND_IF;");
    program_.Main()
        .Var("i", "DINT")
        .Var("sum", "DINT")
        .Var("t", "TIME")
        .Var("r", "REAL")
        .Body("FOR i := 1 TO 25 DO\nsum := sum + Mix(i + sum);\nEND_FOR;\nr := r + 0.5;\nt := t + T#1s;");
    const Bytes image = program_.Compile();
    TDebugger stepped;
    stepped.PreparePointTables(0);
    debugger_.PreparePointTables(0);
    debugger_.LoadProgram(image, "Main", 1);
    stepped.LoadProgram(image, "Main", 1);
    for (int cycle = 0; cycle < 4; ++cycle) {
        debugger_.Run();
        stepped.StepInCommand();  // reset
        int commands = 0;
        while (stepped.Host()->GetCP() != -1 && ++commands < 100000) stepped.StepInCommand();
        TDebugSegment free;
        TDebugSegment steps;
        ASSERT_TRUE(debugger_.GetGlobalSegment(free) && stepped.GetGlobalSegment(steps));
        ASSERT_EQ(free.cells.size(), steps.cells.size());
        for (std::size_t v = 0; v < free.cells.size(); ++v) {
            EXPECT_EQ(free.cells[v].Get<std::uint64_t>(), steps.cells[v].Get<std::uint64_t>())
                << (*free.names)[v].name << " in cycle " << cycle;
        }
        EXPECT_EQ(debugger_.Host()->GetCommandCount(), stepped.Host()->GetCommandCount());
    }
    EXPECT_EQ(GlobalText("r"), "2");
}

TEST_F(Debugging, StepsFromABreakpointOnTheFirstCommandBeginTheCycleOnce) {
    program_.Main().Var("n", "INT").Body("n := n + 1;");
    Load();
    debugger_.AddBreakpoint(0, true);
    debugger_.StepInCommand();  // reset onto the breakpoint
    debugger_.StepInCommand();
    debugger_.StepInCommand();
    EXPECT_EQ(debugger_.WorkHeader().cycleNo, 1);
    EXPECT_EQ(debugger_.WorkHeader().lastCycleSize, 0);
}

TEST_F(Debugging, ValueTextsFollowTheTypeClass) {
    program_.AddSubrange("Level", 0, 10);
    program_.AddEnum("Mode", {"OFF", "AUTO"});
    program_.Main().Var("lvl", "Level").Var("state", "Mode", "AUTO").Var("t", "TIME").Var("x", "INT");
    program_.Main().Body("lvl := 5;\nx := lvl;\nstate := AUTO;\nt := T#2s;");
    Load();
    debugger_.Run();
    EXPECT_EQ(GlobalText("lvl"), "5");
    EXPECT_EQ(GlobalText("state"), "AUTO");
    const_cast<VmCell&>(Global("lvl")).Set(std::int32_t{12});
    EXPECT_EQ(GlobalText("lvl"), "12 (вне диапазона)"_cp);
    const_cast<VmCell&>(Global("state")).Set(std::int32_t{7});
    EXPECT_EQ(GlobalText("state"), "(unknown)");
    const_cast<VmCell&>(Global("t")).StartTimer();
    EXPECT_EQ(GlobalText("t"), "T#2s");
    EXPECT_EQ(GlobalText("t", true), "T#2s (TIMER_ON)");
    TDebugSegment none;
    EXPECT_EQ(VarValueText(none, debugger_, 0, false, false), "");
}

TEST_F(Debugging, ArraysShowTheirElements) {
    program_.AddArray("Row", "INT", {{1, 3}});
    program_.AddArray("Field", "INT", {{1, 300}, {1, 300}});
    program_.Main().Var("cells", "Row", "4,5,6").Var("x", "INT").Var("big", "Field");
    program_.Main().Body("x := cells[2];\nbig[1, 2] := 7;\nx := big[300, 300];");
    Load();
    debugger_.Run();
    EXPECT_EQ(GlobalText("cells"), "(4, 5, 6)");
    // A summary of a large array shows its first elements only.
    const std::string big = GlobalText("big");
    EXPECT_EQ(big.substr(0, 9), "((0, 7, 0");
    EXPECT_LE(big.size(), 1003u);
    EXPECT_EQ(big.substr(big.size() - 3), "...");
}

TEST_F(Debugging, PointTablesHaveARecordForTheHighestPointAndItIsRetained) {
    program_.Main().Var("v", "REAL").Writes(5005).Var("w", "REAL").Reads(5001).Body("v := w + 1.0;");
    debugger_.PreparePointTables(5);
    DebugPointTables& points = debugger_.PointTables();
    ASSERT_EQ(points.Count(), 6);
    for (int no = 1; no <= 5; ++no) {
        PointRecord& point = points.configs[no];
        point.pointNo = no;
        point.pointId = 5000 + no;
        point.daType = TBasicType::Real;
        point.startValue = no * 10.0;
        points.values[no].value = point.startValue;
    }
    ASSERT_EQ(debugger_.CreateRetention(), 0);
    EXPECT_EQ(debugger_.Retention().capacity, 6);
    debugger_.LoadProgram(program_.Compile(), "Main", 1);
    debugger_.Run();
    EXPECT_EQ(points.values[5].value, 11.0);
    EXPECT_GT(DboperWritePoint(debugger_.Retention(), 5, kDboperStatusAndValue, points.configs[5], points.values[5]),
              0);
    DboperRecord record{};
    EXPECT_GT(DboperRead(debugger_.Retention(), 5, record), 0);
}

TEST(DebugPointLimits, FollowTheRangeAndTheCycleSize) {
    PointRecord point;
    point.euMin = 0;
    point.euMax = 200;
    point.deadband = 1;
    point.grLimit = -10;
    point.zoneOb = 5;
    point.zoneKz = 10;
    SetDerivedLimits(point, 500);
    EXPECT_EQ(point.euDeadband, 2);
    EXPECT_EQ(point.euGrLimit, 10);
    EXPECT_EQ(point.euZoneOb, -10);
    EXPECT_EQ(point.euZoneKz, 220);
    point.euMin = point.euMax = 7;
    SetDerivedLimits(point, 500);
    EXPECT_TRUE(point.euDeadband == 0 && point.euGrLimit == 0 && point.euZoneOb == 7 && point.euZoneKz == 7);

    DebugPointTables tables;
    ASSERT_TRUE(AllocPointTables(3, tables));
    tables.configs[1] = point;
    tables.configs[1].euMin = 0;
    tables.configs[2] = tables.configs[1];
    tables.configs[1].pointId = 1;
    UpdateDerivedLimits(tables, 1000);
    EXPECT_EQ(tables.configs[1].euZoneOb, -0.35);
    EXPECT_EQ(tables.configs[2].euZoneOb, 7) << "a record without a point keeps its limits";
}

TEST(DebugPoints, RowsFillTheirRecordsAndOutsidersAreLeftOut) {
    DebugPointTables tables;
    ASSERT_TRUE(AllocPointTables(6, tables));
    TDebugPointRow row;
    row.pointNo = 5;
    row.pointId = 105;
    row.fArchive = 1;
    row.fAbCheck = 7;
    row.fAbMono = 2;
    row.euMax = 50;
    row.zoneKz = 10;
    row.startValue = 12.5;
    row.statFalseSet = 0x3;
    row.statFalseClr = 0x4;
    row.pointName = std::string(40, 'P');
    TDebugPointRow outside = row;
    outside.pointNo = 6;
    const std::vector<TDebugPointRow> rows{row, outside};
    EXPECT_EQ(FillPointTables(tables, rows, 500), std::vector<std::int32_t>{6});
    const PointRecord& point = tables.configs[5];
    EXPECT_EQ(point.pointId, 105);
    EXPECT_EQ(point.flags, PointFlags::Archive | PointFlags::AbCheck | PointFlags::MonoB);
    EXPECT_EQ(point.euZoneKz, 55);
    EXPECT_EQ(point.pointName.View().size(), 31U);
    EXPECT_TRUE(point.statFalseSet == BitsOfRule(0x3) && point.statFalseClr == BitsOfRule(0x4));
    EXPECT_EQ(tables.values[5].value, 12.5);
    EXPECT_EQ(tables.values[4].value, 0);
}

TEST(DebugTexts, StopReasonsAndErrors) {
    EXPECT_EQ(VmStopReasonText(2), "Точка останова"_cp);
    EXPECT_EQ(VmStopReasonText(9), "Неизвестная причина останова"_cp);
    EXPECT_EQ(VmErrorText(5, true), "Недопустимое поле точки (код 5)"_cp);
    EXPECT_EQ(VmErrorText(105, false), "Неизвестная ошибка"_cp);
    EXPECT_EQ(VmErrorText(129, false), "Неизвестная фукнция"_cp);
}

TEST(DebugLoad, RefusesWhatIsNotADebugImage) {
    TDebugger debugger;
    EXPECT_THROW(debugger.LoadProgram({}, "Main", 1), TDebugger::Error);
    const Bytes junk(400, std::byte{7});
    EXPECT_THROW(debugger.LoadProgram(junk, "Main", 1), TDebugger::Error);
    EXPECT_EQ(debugger.Host(), nullptr);

    ProgramBuilder program;
    program.Main().Var("n", "INT").Body("n := 1;");
    EXPECT_THROW(debugger.LoadProgram(program.Compile(TCompileMode::Runtime), "Main", 1), TDebugger::Error);
    EXPECT_EQ(debugger.Host(), nullptr);
    debugger.Run();  // nothing to run
}

TEST(DebugExecInfo, LooksUpByKeyAndAddress) {
    TExecInfo info;
    info.AddEntry({1, 0, 3});
    info.AddEntry({3, 3, 2, false, true});
    EXPECT_EQ(IndexOfKey(info, 3), 1);
    EXPECT_EQ(IndexOfKeyAtLeast(info, 2), 1);
    EXPECT_EQ(IndexOfKeyAtLeast(info, 4), -1);
    EXPECT_EQ(IndexOfAddress(info, 4), 1);
    EXPECT_EQ(IndexOfAddress(info, 5), -1);
    SetBreakpoint(info, 3, true);
    EXPECT_TRUE(GetBreakpoint(info, 3) && !info.entries[1].reserved);
    EXPECT_THROW(SetBreakpoint(info, 2, true), std::out_of_range);
    EXPECT_THROW(ExecEntryAt(info, 2), std::out_of_range);
}

}  // namespace
}  // namespace velmora::test
