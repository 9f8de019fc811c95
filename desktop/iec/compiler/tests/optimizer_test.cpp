#include "desktop/iec/compiler/tests/every_feature.h"
#include "runtime/plcvm/lib/image/opcodes.h"

namespace velmora::test {
namespace {

TEST(Optimizer, AnExpressionIsComputedAgainAfterAnyWriteToItsOperands) {
    ExpectComputed({
        {"x := i + j; IF b THEN i := 10; END_IF; x := x * 100 + (i + j);", 714},
        {"m := d + d; IF b THEN bump1(); END_IF; x := (d + d) - m;", 2},
        {"n := Split(21, k); m := k; IF b THEN n := Split(54, k); x := m * 10 + k; END_IF;", 14},
        {"x := TIME_TO_LREAL(span); IF b THEN TIMER_START(span); x := x + TIME_TO_LREAL(span); END_IF;", 2000},
        {"x := g * 1.0E-7; IF b THEN x := g * 5.0E-7 - x; END_IF;", 2.5 * 5.0E-7 - 2.5 * 1.0E-7},
        {"n := i * j; WHILE x < 40 DO k := i * j; x := x + k; i := i + 1; END_WHILE; x := x + n;", 60},
    });
}

TEST(Optimizer, ACommandStaysInALoopThatCanTellItsPassesApart) {
    ExpectComputed({
        {"REPEAT x := x + n; n := 5; UNTIL x > 7 END_REPEAT;", 10},
        {"REPEAT peek1(); n := 5; k := k + 1; UNTIL k = 3 END_REPEAT;", 10},
        {"FOR k := 1 TO 3 DO IF k > 5 THEN n := 7; END_IF; j := n; x := x + j; END_FOR; x := x + n;", 0},
        {"FOR k := 1 TO 3 DO IF b THEN EXIT; END_IF; n := 7; END_FOR; x := n;", 0},
        {"WHILE NOT b DO n := 7; END_WHILE; x := n;", 0},
        {"FOR k := 1 TO 3 DO m := d; bump1(); x := x + m; END_FOR;", 300003},
        {"FOR k := 1 TO 3 DO bump1(); IF v[2] = 22 THEN x := k; END_IF; END_FOR;", 2},
        {"FOR k := 1 TO 2 DO m := CLEAR_LAST_ERROR(); g := f / n; x := x + GET_LAST_ERROR(); END_FOR;", 6},
        {"IF b THEN n := 1; ELSE n := 2; END_IF; REPEAT m := d; x := x + m; UNTIL x > d END_REPEAT;", 200000},
    });
}

class OptimizedProgram : public testing::Test {
protected:
    OptimizedProgram() { DeclareEveryFeature(program_); }

    RunningProgram CompileWith(TCompilerParams extra) const {
        program_.Program().CompilerParams = kDefaultCompilerParams | extra;
        return RunningProgram{program_.Compile()};
    }

    ProgramBuilder program_;
};

TEST_F(OptimizedProgram, AnInvariantLeavesAllTheLoopsAroundIt) {
    program_.Main().Body(
        "REPEAT k := 0; REPEAT m := d; k := k + 1; UNTIL k = 10 END_REPEAT; "
        "x := x + 1; UNTIL x = 10 END_REPEAT;");
    const auto commandsRun = [&](TCompilerParams extra) {
        RunningProgram running = CompileWith(extra);
        running.Run();
        return VmGetRegisters(running.Machine()).commandCounter;
    };
    EXPECT_EQ(commandsRun({}) - commandsRun({cpLoopsOptimize}), 99);
}

TEST_F(OptimizedProgram, ARepeatedExpressionAndUnreachableCodeLeaveTheImage) {
    program_.Main().Body("n := i * j; IF b THEN x := i * j; ELSE x := -(i * j); END_IF; RETURN; x := i * n;");
    const auto products = [&](TCompilerParams extra) {
        const RunningProgram running = CompileWith(extra);
        return std::ranges::count(VmGetCode(running.Machine()), VmOpcode::MulInt, &VmCommand::Opcode);
    };
    EXPECT_EQ(products({}), 4);
    EXPECT_EQ(products({cpPackGraph}), 3);
    EXPECT_EQ(products({cpPackGraph, cpCommonExpressions}), 1);
}

}  // namespace
}  // namespace velmora::test
