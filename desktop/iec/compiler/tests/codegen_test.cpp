#include <gmock/gmock.h>

#include <cstring>

#include "desktop/iec/compiler/image/debug_blocks.h"
#include "desktop/iec/compiler/tests/every_feature.h"
#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/language/messages.h"
#include "platform/base/format.h"

namespace velmora::test {
namespace {

using testing::Contains;
using testing::HasSubstr;

TEST(Codegen, OperandsOfMixedTypesAreConvertedWithoutSpoilingEachOther) {
    ExpectComputed({
        {"x := i - d * d;", 3 - 1410065408},
        {"x := f - v[i];", -28.5},
        {"x := (i + j) - (f * g);", 3.25},
        {"x := BOOL_TO_INT((i + j) < (f * f * j));", 1},
        {"x := BOOL_TO_INT((f * f) >= (i + j));", 0},
        {"x := TIME_TO_LREAL((i + j) * (span + span));", 28000},
        {"x := LREAL_TO_INT(TIME_TO_LREAL(((span * 2) + moment) - moment - span / j));", 3500},
        {"x := -dig + (dig DIV 2) + (d MOD 7);", 2},
        {"x := BOOL_TO_INT((c = GREEN) AND (c < BLUE) AND NOT (c <> c));", 1},
    });
}

TEST(Codegen, BranchesTakeOnePath) {
    ExpectComputed({
        {"IF i > 3 THEN x := 1; ELSIF i > 2 THEN x := 2; ELSIF b THEN x := 3; ELSE x := 4; END_IF;", 2},
        {"IF i > 9 THEN x := 1; ELSIF i > 8 THEN x := 2; END_IF; x := x + 5;", 5},
        {"x := 1; IF b THEN RETURN; END_IF; x := 2;", 1},
        {"n := 1; CASE n OF 65537: x := 1; ELSE x := 2; END_CASE;", 2},
        {"CASE i OF 0..40000: x := 1; END_CASE;", 1},
        {"CASE c OF RED: x := 1; GREEN, BLUE: x := 2; END_CASE;", 2},
        {"CASE v[2] OF 1: x := 1; ELSE WHILE x < 3 DO x := x + 1; END_WHILE; END_CASE;", 3},
        {"FOR n := -1 TO 13 DO x := x * 10; CASE n OF 0, 12: x := x + 1; 1..2, 3: x := x + 2; 5: x := x + 3; "
         "6..7: x := x + 4; 9..10: x := x + 5; ELSE x := x + 9; END_CASE; END_FOR;",
         912229344955919},
    });
}

TEST(Codegen, LoopsMakeTheRightNumberOfPasses) {
    ExpectComputed({
        {"FOR n := 1 TO 3 DO x := x * 10 + n; END_FOR; x := x * 10 + n;", 1234},
        {"FOR n := 7 TO 1 BY -i DO x := x * 10 + n; END_FOR;", 741},
        {"FOR n := 1 TO 0 BY 2 DO x := 99; END_FOR; x := x + n;", 1},
        {"FOR n := -20000 TO 20000 DO x := x + 1; END_FOR;", 40001},
        {"FOR m := -2000000000 TO 2000000000 BY 1000000000 DO x := x + 1; END_FOR;", 5},
        {"FOR n := 32766 TO 32767 DO x := x + 1; END_FOR;", 2},
        {"FOR n := 5 TO 9 BY k DO x := x + n; END_FOR;", 5},
        {"FOR n := 1 TO j DO n := 100; j := 0; x := x + 1; END_FOR;", 4},
        {"FOR c := RED TO BLUE DO x := x + 1; END_FOR; FOR dig := 2 TO 4 DO x := x + dig; END_FOR;", 12},
        {"FOR n := 1 TO 3 DO WHILE b DO x := x + 1; IF b THEN EXIT; END_IF; END_WHILE; END_FOR;", 3},
        {"WHILE NOT b DO x := 9; END_WHILE; REPEAT x := x + 1; UNTIL b END_REPEAT;", 1},
        {"REPEAT REPEAT x := x + 1; UNTIL x > 2 END_REPEAT; x := x * 2; UNTIL x > 20 END_REPEAT;", 30},
    });
}

// More labels than 16 bits can number, and jumps to addresses beyond them.
TEST(Codegen, JumpsReachTheFarEndOfALongUnit) {
    std::string body;
    for (int statement = 0; statement < 25'000; ++statement)
        body += "IF b THEN x := x + 1; ELSIF i > j THEN x := 0; ELSE x := -1; END_IF;\n";
    ProgramBuilder program;
    DeclareEveryFeature(program);
    program.Main().Body(body);
    Bytes image = program.Compile();
    SicHeader header;
    std::memcpy(&header, image.data(), sizeof(header));
    EXPECT_GT(header.commandCount, 100'000U);

    RunningProgram running{std::move(image)};
    running.Run();
    EXPECT_EQ(running.Get<double>("x"), 25'000);
}

TEST(Codegen, ArraysAreIndexedRowByRowAndCopiedByValue) {
    ExpectComputed({
        {"box[0, 2, 7] := 5; box[k - 1, i, j + 4] := 7; x := box[k, i - 1, i + j] * 10 + box[-1, 3, 8];", 57},
        {"v[v[1] DIV 5] := i + j; x := v[2];", 7},
        {"w := v; v[1] := 0; x := w[1] + w[4];", 50},
        {"w := Twice(v); x := w[i] + v[i];", 90},
        {"w := MOVE_ARRAY(v); x := w[2];", 20},
        {"x := AGET_LREAL(v, i, 0, 0) + AGET_DINT(v, 1, 0, 0);", 40},
        {"x := ASET_LREAL(v, i - 1, 0, 0, g * 2); x := x * 10 + v[2];", 205},
        {"x := v[j + 1] + 1;", 1},
    });
}

TEST(Codegen, CallsPassInputsAndStoreOutputs) {
    ExpectComputed({
        {"x := Less(i, Less(Q := 1, P := j)) + Less(P := 7);", 7},
        {"x := 1000 + Split(47, v[i - 1]) * 10 + v[2];", 1047},
        {"n := Split(47, k); n := Split(-50, k); x := n * 10 + k;", -50},
        {"x := Fresh(); x := Fresh();", (1.0E-7 + 5.0E-7 + 5.0E-7) * 3},
        {"edge1(b, b, n, b); edge1(TRUE, FALSE, n, b); edge1(TRUE, FALSE, x, b); x := x + 100 * BOOL_TO_INT(b);", 111},
        {"FOR n := 1 TO 6 DO up1(CU := (n MOD 2) = 1, PV := 9, CV => x); END_FOR;", 3},
        {"delay(IN := b, PT := span, Q => b); x := BOOL_TO_INT(b);", 0},
        {"UNPACK_DINT(IN := d, HI => x);", 1},
        {"TIMER_START(clocks[i - 2]); x := BOOL_TO_INT(TIMER_STARTED(clocks[1]) AND NOT TIMER_STARTED(span));", 1},
    });
}

TEST(Codegen, StandardFunctionsComputeInTheirDeclaredTypes) {
    ExpectComputed({
        {"x := MUL_DINT(i * 10000, j);", 120000},
        {"x := DIV_REAL(i, j) + DIV_INT(j, i) + MOD_LREAL(g, 1);", 2.25},
        {"x := SHL_DINT(i, 16) + ROR_INT(j, 1);", 196610},
        {"x := SQRT_LREAL(j) + LOG2_LREAL(j * j) + EXP_LREAL(k) + ABS_INT(-i);", 10},
        {"x := LREAL_TRUNC_INT(g + 1) * 10 + LREAL_TO_INT(g + 1);", 34},
        {"x := MOVE_LREAL(i) + MOVE_DINT(i + j);", 10},
        {"x := BOOL_TO_INT(LT_LREAL(i + j, f * j + 2));", 1},
        {"x := LIMIT_LREAL(i, d, j) + SEL_INT(b, i, j) + MUX_DINT(k, i, d) + MAX_REAL(f, i);", 14},
        {"x := BOOL_TO_INT((NEXT_ENUM(PREV_ENUM(c)) = GREEN) AND (HIGH_ENUM(c) = BLUE) AND (MOVE_ENUM(c) = c));", 1},
        {"x := LOW_SUBRANGE(dig) * 100 + HIGH_SUBRANGE(dig) * 10 + NEXT_SUBRANGE(dig);", 296},
    });
}

// With the variable of its type for each parameter; empty if one is generic.
std::string CallOf(const TCustomUnitTemplate& unit) {
    std::vector<TCustomVar*> parameters = unit.Inputs().Items();
    for (int output = unit.UnitClass() == ucFunction ? 1 : 0; output < unit.Outputs().GetCount(); ++output) {
        parameters.push_back(&unit.Outputs().GetItem(output));
    }
    std::string arguments;
    for (const TCustomVar* const parameter : parameters) {
        if (!IsValueType(parameter->TypeNo())) return {};
        arguments += Format("%sof%d", arguments.empty() ? "" : ", ", parameter->TypeNo());
    }
    return Format("%s(%s);\n", unit.UnitName(), arguments);
}

TEST(Codegen, EveryLibraryUnitWithPlainInputsCompilesAndRuns) {
    ProgramBuilder program;
    for (IecTypeNo type = kBoolType; type <= kDateTimeType; ++type) {
        program.Main().Var(Format("of%d", type), IecTypeName(type));
    }
    std::string body;
    for (const auto names : {GetStdLibNames(), GetHostLibNames()}) {
        for (const TLibUnitName& name : names) {
            const TCustomUnitTemplate* const unit = GetTemplateStore().FindTemplateById(name.unitId);
            if (unit == nullptr || unit->UnitName().starts_with("SET_")) continue;  // they act on the computer
            body += CallOf(*unit);
        }
    }
    ASSERT_GT(std::ranges::count(body, '\n'), 250);
    program.Main().Body(body);
    program.Program().CompilerParams = kWithoutFolding;
    RunningProgram running{program.Compile()};
    running.Run();
    EXPECT_EQ(VmGetRegisters(running.Machine()).psp, 0U);
}

TEST(Codegen, WhatCannotBeGeneratedIsAnErrorAndGivesNoImage) {
    std::string deep = "i";
    for (int level = 0; level < 70; ++level) deep = Format("(i - j) - (%s)", deep);
    std::string loops;
    for (int loop = 0; loop < 22000; ++loop) loops += "FOR n := 1 TO 2 DO x := 1; END_FOR;\n";
    const std::pair<std::string, std::string_view> cases[] = {
        {"EXIT;", "Нельзя использовать EXIT в данном месте"_cp},
        {"x := v[5];", "по размерности X (5)"_cp},
        {"box[0, 0, 5] := 1;", "по размерности Y (0)"_cp},
        {"x := AGET_DINT(box, 0, 1, 9);", "по размерности Z (9)"_cp},
        {"FOR n := 1 TO 2 DO x := 1; x := v[0]; END_FOR;", "#Code Generation Error: For Statement 2"},
        {"w := Twice(Twice(v));", "Ошибка помещения входного параметра 1 для Twice в стек параметров"_cp},
        {"x := " + deep + ";", "не хватает временных переменных"_cp},
        {loops, "Слишком много переменных"_cp},
    };
    ProgramBuilder program;
    DeclareEveryFeature(program);
    for (const auto& [statements, message] : cases) {
        program.Main().Body(statements);
        Bytes image;
        EXPECT_EQ(CompileUnitForRuntime(&program.Program(), image), TCompileResult::Failure) << ToUtf8(message);
        EXPECT_THAT(CompilerMessageLines(), Contains(HasSubstr(ToUtf8(message))));
        EXPECT_TRUE(image.empty());
    }
}

}  // namespace
}  // namespace velmora::test
