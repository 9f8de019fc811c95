// A program that declares something of every kind, for tables of statements that leave a number in `x`.
// Its inputs are variables, so that folding cannot take the work away from the generated code.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/support/iec/program_builder.h"
#include "tests/support/iec/running_program.h"

namespace velmora::test {

inline void DeclareEveryFeature(ProgramBuilder& program) {
    program.AddEnum("Colour", {"RED", "GREEN", "BLUE"});
    program.AddSubrange("Digit", 2, 9);
    program.AddArray("Ints", "INT", {{1, 4}});
    program.AddArray("Reals", "LREAL", {{0, 2}});
    program.AddArray("Cube", "DINT", {{-1, 0}, {1, 3}, {5, 8}});
    program.AddArray("Timers", "TIME", {{0, 1}});

    program.AddFunction("Less", "DINT").Input("P", "DINT").Input("Q", "DINT").Body("Result := P - Q;");
    UnitBuilder split = program.AddFunction("Split", "INT").Input("P", "INT").Output("Rest", "INT");
    split.Body("Result := P DIV 10; IF P < 0 THEN RETURN; END_IF; Rest := P MOD 10;");
    UnitBuilder twice = program.AddFunction("Twice", "Ints").Input("Items", "Ints").Var("no", "INT");
    twice.Body("FOR no := 1 TO 4 DO Items[no] := Items[no] * 2; END_FOR; Result := Items;");
    UnitBuilder fresh = program.AddFunction("Fresh", "LREAL").Var("tiny", "Reals", "1.0E-7,5.0E-7,5.0E-7");
    fresh.Var("own", "INT", "2")
        .Body("own := own + 1; tiny[0] := tiny[0] + tiny[1] + tiny[2]; Result := tiny[0] * own;");

    UnitBuilder edges = program.AddBlock("Edges").Input("Up", "BOOL", TPinParam::RisingEdge);
    edges.Input("Down", "BOOL", TPinParam::FallingEdge).Output("Seen", "INT").Output("Idle", "BOOL", TPinParam::Not);
    edges.Body("IF Up THEN Seen := Seen + 1; END_IF; IF Down THEN Seen := Seen + 10; END_IF; Idle := Up OR Down;");
    program.AddBlock("Bump").Body("d := d + 1; v[2] := v[2] + 1;");
    program.AddBlock("Peek").Body("x := x + n;");

    UnitBuilder main = program.Main().Var("x", "LREAL").Writes(1).Var("n", "INT").Var("m", "DINT").Var("k", "INT");
    main.Var("b", "BOOL", "TRUE").Var("i", "INT", "3").Var("j", "INT", "4").Var("d", "DINT", "100000");
    main.Var("f", "REAL", "1.5").Var("g", "LREAL", "2.5").Var("span", "TIME", "T#2s").Var("moment", "DATE_AND_TIME");
    main.Var("c", "Colour", "GREEN").Var("dig", "Digit", "5").Var("v", "Ints", "10,20,30,40").Var("w", "Ints");
    main.Var("box", "Cube").Var("clocks", "Timers").Var("edge1", "Edges").Var("up1", "CTU_INT").Var("delay", "TON");
    main.Var("bump1", "Bump").Var("peek1", "Peek");
}

struct ComputedCase {
    std::string_view statements;
    double x;
};

// After one cycle, under each set of compiler parameters.
inline void ExpectComputed(std::initializer_list<ComputedCase> cases) {
    ProgramBuilder program;
    DeclareEveryFeature(program);
    for (const auto& [statements, x] : cases) {
        SCOPED_TRACE(statements);
        program.Main().Body(statements);
        for (const TCompilerParams params : {kWithoutFolding, kDefaultCompilerParams, kAllOptimizations}) {
            program.Program().CompilerParams = params;
            EXPECT_NO_THROW({
                RunningProgram running{program.Compile()};
                running.Run();
                EXPECT_DOUBLE_EQ(running.Get<double>("x"), x);
                EXPECT_EQ(VmGetRegisters(running.Machine()).psp, 0U);
            });
        }
    }
}

}  // namespace velmora::test
