#include <gmock/gmock.h>

#include "desktop/iec/model/units/program_text.h"
#include "platform/base/format.h"
#include "tests/support/iec/assorted_program.h"
#include "tests/support/iec/running_program.h"

namespace velmora::test {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

RunningProgram RunCycles(const ProgramBuilder& program, int cycles) {
    RunningProgram running{program.Compile()};
    while (cycles-- > 0) running.Run();
    return running;
}

TEST(Pipeline, OperatorsGroupAsThisDialectHasIt) {
    const std::pair<std::string_view, double> cases[] = {
        {"20 - i - 3", 11},  {"2 + i * 3", 20}, {"1 + i AND 2", 3},         {"2 * i OR 1", 14},
        {"1 OR i XOR 3", 5}, {"-i ** 2", 36},   {"2 * i ** 2", 144},        {"i / 4", 1.5},
        {"NOT i AND 3", 1},  {"1 - -i", 7},     {"1000 * (i * 10)", -5536}, {"16#FFFF + i", 65541},
    };
    for (const auto& [expression, expected] : cases) {
        ProgramBuilder program;
        program.Main().Var("i", "INT", "6").Var("x", "LREAL").Body(Format("x := %s;", expression));
        EXPECT_DOUBLE_EQ(RunCycles(program, 1).Get<double>("x"), expected) << expression;
    }
}

TEST(Pipeline, EveryInstanceOfABlockHasItsOwnVariablesAndArrays) {
    ProgramBuilder program;
    program.AddArray("Pair", "DINT", {{0, 1}});
    UnitBuilder inner = program.AddBlock("Inner").Input("Step", "DINT").Output("Total", "DINT");
    inner.Var("unused", "Pair").Var("sums", "Pair", "0,100");
    inner.Body("sums[1] := sums[1] + Step; Total := sums[1]; calls[0] := calls[0] + 1;");
    UnitBuilder outer = program.AddBlock("Outer").Input("By1", "DINT").Output("Both", "DINT");
    outer.Var("one", "Inner").Var("two", "Inner").Var("u", "DINT").Var("v", "DINT");
    outer.Body("one(By1, u); two(By1 * 10, v); Both := u + v;");
    UnitBuilder main = program.Main().Var("spare", "Pair").Var("calls", "Pair").Var("p", "Outer").Var("q", "Outer");
    main.Var("x", "DINT").Var("y", "DINT").Body("p(1, x); q(2, y); q(2, y);");

    const RunningProgram running = RunCycles(program, 2);
    EXPECT_EQ(running.Get<std::int32_t>("x"), 222);
    EXPECT_EQ(running.Get<std::int32_t>("y"), 288);
    EXPECT_EQ(running.Elements("calls")[0].Get<std::int32_t>(), 12);
    EXPECT_EQ(VmGetArrays(running.Machine()).size(), 5U);
}

TEST(Pipeline, LongNamesThatBeginAlikeShareNothing) {
    const std::string stem(40, 'N');
    ProgramBuilder program;
    program.AddBlock(stem).Output("Calls", "INT").Body("Calls := Calls + 1;");
    program.AddFunction(stem + "A", "INT").Input("n", "INT").Body(Format("Result := %sB(5) + n;", stem));
    program.AddFunction(stem + "B", "INT").Input("n", "INT").Body("Result := n;");
    program.Main().Var("x", "INT").Var("y", "INT").Body(Format("%s(x); %0:s(x); y := %0:sA(1);", stem));

    const RunningProgram running = RunCycles(program, 1);
    EXPECT_EQ(running.Get<std::int16_t>("x"), 1);
    EXPECT_EQ(running.Get<std::int16_t>("y"), 6);
}

TEST(Pipeline, ABlockTakesItsOwnConstantsWhileAnotherProgramHasOneOfItsName) {
    ProgramBuilder programs[2];
    for (int index = 0; index < 2; ++index) {
        programs[index].AddBlock("Gain").Output("k", "INT").Const("C", "INT", std::to_string(index)).Body("k := C;");
        programs[index].Main().Var("x", "INT", "9").Const("C", "INT", "7").Body("Gain(x);");
    }
    for (int index = 0; index < 2; ++index) EXPECT_EQ(RunCycles(programs[index], 1).Get<std::int16_t>("x"), index);
}

// Four callers a level would be 4^15 paths.
TEST(Pipeline, CallsNestSixteenDeepHoweverManyPathsThereAre) {
    ProgramBuilder program;
    const auto name = [](int level, int number) { return Format("F%d_%d", level, number); };
    for (int level = 1; level <= 17; ++level) {
        for (int number = 0; number < 4; ++number) {
            std::string body = "CASE n OF ";
            for (int callee = 0; callee < 4; ++callee) {
                body += Format("%d: Result := %s + 1; ", callee, level == 1 ? "0" : name(level - 1, callee) + "(n)");
            }
            program.AddFunction(name(level, number), "INT").Input("n", "INT").Body(body + "END_CASE;");
        }
    }
    program.Main().Var("x", "INT").Body("x := F16_0(2);");
    EXPECT_EQ(RunCycles(program, 1).Get<std::int16_t>("x"), 16);

    program.Main().Body("x := F17_0(2);");
    EXPECT_THAT([&] { program.Compile(); },
                ThrowsMessage<std::runtime_error>(HasSubstr(ToUtf8("обнаружено: 17, допустимо: 16"_cp))));
}

TEST(Pipeline, DeadStoresGoButNotOneThatWritesAPoint) {
    ProgramBuilder program;
    program.Program().CompilerParams.Include(cpComplexVarDelete);
    program.AddBlock("Writer").Var("out", "DINT").Writes(5).Body("out := 4321;");
    program.Main().Var("x", "INT").Var("y", "INT").Body("x := 1; y := x; Writer();");

    const RunningProgram running = RunCycles(program, 1);
    EXPECT_FALSE(running.Has("x") || running.Has("y"));
    EXPECT_EQ(VmGetSegmentCells(running.Machine(), 1).back().Get<std::int32_t>(), 4321);
}

TEST(Pipeline, AStoredProgramCompilesAgainToTheSameImage) {
    ProgramBuilder program;
    DeclareAssortment(program);
    program.Main().Body("sum(Head(a, LIMIT), d); d := Twice(d); delay(IN := e = RED, PT := T#1s, Q => b);");
    StoredProgram stored = program.Build();

    const Owned<TProgram> loaded = NewOwned<TProgram>();
    ProgramFromText(*loaded, stored.source);
    Bytes image;
    ASSERT_EQ(CompileUnitForRuntime(loaded.Get(), image), TCompileResult::Success);
    for (Bytes* const each : {&image, &stored.image}) each->erase(each->begin(), each->begin() + sizeof(SicHeader));
    EXPECT_EQ(image, stored.image);
}

TEST(Pipeline, CancellingLeavesNoImageAndSparesTheNextCompilation) {
    ProgramBuilder program;
    Bytes image;
    const TCompileEvents cancelling{.onProcessMessages = [] { SetCompileCancel(true); }};
    EXPECT_EQ(CompileUnitForDebug(&program.Program(), image, cancelling), TCompileResult::Cancelled);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(CompileUnitForDebug(&program.Program(), image), TCompileResult::Success);
}

}  // namespace
}  // namespace velmora::test
