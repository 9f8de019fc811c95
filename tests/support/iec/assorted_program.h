// A program that declares one of everything, for tests and fuzzing that only vary the statements.
// Its own body is empty.
#pragma once

#include "tests/support/iec/program_builder.h"

namespace velmora::test {

inline void DeclareAssortment(ProgramBuilder& program) {
    program.AddEnum("Colour", {"RED", "GREEN", "BLUE"});
    program.AddEnum("State", {"IDLE", "BUSY"});
    program.AddSubrange("Digit", 1, 10);
    program.AddDerived("Count", "INT");
    program.AddArray("Row", "INT", {{1, 4}});
    program.AddArray("Grid", "LREAL", {{1, 2}, {0, 2}});

    UnitBuilder main = program.Main();
    main.Var("b", "BOOL").Var("i", "INT").Var("j", "Count").Var("d", "DINT").Var("r", "REAL").Var("x", "LREAL");
    main.Var("t", "TIME").Var("when", "DATE_AND_TIME").Var("e", "Colour").Var("s", "Digit");
    main.Var("a", "Row", "1,2,3,4").Var("g", "Grid");
    main.Const("TEN", "INT", "10").Const("LIMIT", "INT", "0").Reads(1);

    program.AddFunction("Twice", "DINT").Input("Value", "DINT").Body("Result := Value * 2;");
    program.AddFunction("Head", "INT").Input("Items", "Row").Input("Skip", "INT").Body("Result := Items[1 + Skip];");
    program.AddBlock("Summer").Input("Step", "INT").Output("Total", "DINT").Body("Total := Total + Step;");
    main.Var("sum", "Summer").Var("delay", "TON");
}

}  // namespace velmora::test
