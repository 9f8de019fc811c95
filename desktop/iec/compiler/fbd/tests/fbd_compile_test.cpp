// Diagrams compiled and run on the virtual machine beside their Structured Text twins, and the messages that faulty
// diagrams give at their elements.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/language_model.h"
#include "desktop/iec/model/units/program_text.h"
#include "platform/os/cp1251.h"
#include "runtime/plcvm/lib/image/image.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"
#include "tests/support/iec/running_program.h"

namespace velmora::test {
namespace {

using testing::Contains;
using testing::HasSubstr;

constexpr std::string_view kLongBlock = "COUNT_RISING_INPUT_EDGES_OF_THE_PLANT_AB";

void Declare(ProgramBuilder& program) {
    UnitBuilder block = program.AddBlock(kLongBlock);
    block.Input("IN", "BOOL").Output("N", "INT").Body("IF IN THEN N := N + 1; END_IF;");
    UnitBuilder main = program.Main();
    for (const std::string_view name : {"a", "b", "c", "sum", "sel", "count", "loops", "k", "n1", "n2"})
        main.Var(name, "INT");
    for (const std::string_view name : {"lo", "x", "hi", "y"}) main.Var(name, "LREAL");
    for (const std::string_view name : {"g", "sw", "rst", "latched", "rose", "done", "x1", "y1", "e2"})
        main.Var(name, "BOOL");
    main.Var("latch", "RS").Var("edge", "R_TRIG").Var("counter", "CTU_INT");
}

constexpr std::string_view kTwinText =
    "sum := a + b + c;\n"
    "y := LIMIT_LREAL(lo, x, hi);\n"
    "sel := SEL_INT(g, a, b);\n"
    "latch(S := sw, R1 := rst, Q1 => latched);\n"
    "edge(CLK := sw, Q => rose);\n"
    "counter(CU := sw, R := rst, PV := 5, Q => done, CV => count);\n"
    "x1 := NOT sw AND rst;\n"
    "y1 := NOT (sw OR rst);\n"
    "loops := 0;\n"
    "REPEAT loops := loops + 1; UNTIL loops >= k END_REPEAT;\n"
    "edge2(CLK := sw, Q => e2);\n"
    "long1(IN := sw, N => n1);\n"
    "long2(IN := rst, N => n2);\n";

// The same, drawn: one twin in each band of rows, inputs left, calls in the middle, results right.
std::string TwinDiagram(TProgram& program) {
    DiagramBuilder d{program};
    const auto call = [&](auto& element, std::initializer_list<TIecPinnedElement*> inputs,
                          std::initializer_list<TIecPinnedElement*> outputs) {
        int pin = 1;
        for (TIecPinnedElement* const input : inputs) d.Wire(*input, 1, element, pin++);
        pin = 1;
        for (TIecPinnedElement* const output : outputs) d.Wire(element, pin++, *output, 1);
    };
    call(d.Function("ADD_INT", {1, 0}, 3), {&d.Var("a", {0, 0}), &d.Var("b", {0, 1}), &d.Var("c", {0, 2})},
         {&d.Var("sum", {2, 0})});
    call(d.Function("LIMIT_LREAL", {1, 3}), {&d.Var("lo", {0, 3}), &d.Var("x", {0, 4}), &d.Var("hi", {0, 5})},
         {&d.Var("y", {2, 3})});
    call(d.Function("SEL_INT", {1, 6}), {&d.Var("g", {0, 6}), &d.Var("a", {0, 7}), &d.Var("b", {0, 8})},
         {&d.Var("sel", {2, 6})});
    call(d.Block("RS", "latch", {1, 9}), {&d.Var("sw", {0, 9}), &d.Var("rst", {0, 10})}, {&d.Var("latched", {2, 9})});
    call(d.Block("R_TRIG", "edge", {1, 12}), {&d.Var("sw", {0, 12})}, {&d.Var("rose", {2, 12})});
    call(d.Block("CTU_INT", "counter", {1, 15}),
         {&d.Var("sw", {0, 15}), &d.Var("rst", {0, 16}), &d.Literal(kIntType, "5", {0, 17})},
         {&d.Var("done", {2, 15}), &d.Var("count", {2, 16})});
    TIecFunctionElement& conjunction = d.Function("AND_BOOL", {1, 18});
    conjunction.SetInvertedInputs(1);
    call(conjunction, {&d.Var("sw", {0, 18}), &d.Var("rst", {0, 19})}, {&d.Var("x1", {2, 18})});
    TIecFunctionElement& disjunction = d.Function("OR_BOOL", {1, 21});
    disjunction.SetInvertedOutputs(1);
    call(disjunction, {&d.Var("sw", {0, 21}), &d.Var("rst", {0, 22})}, {&d.Var("y1", {2, 21})});

    call(d.Function("MOVE_INT", {1, 24}), {&d.Literal(kIntType, "0", {0, 24})}, {&d.Var("loops", {2, 24})});
    d.Label("again", {1, 25});
    call(d.Function("ADD_INT", {1, 26}), {&d.Var("loops", {0, 26}), &d.Literal(kIntType, "1", {0, 27})},
         {&d.Var("loops", {2, 26})});
    TIecFunctionElement& below = d.Function("LT_INT", {1, 28});
    call(below, {&d.Var("loops", {0, 28}), &d.Var("k", {0, 29})}, {});
    d.Wire(below, 1, d.Goto("again", {2, 28}), 1);

    call(d.Block("R_TRIG", "", {1, 30}), {&d.Var("sw", {0, 30})}, {&d.Var("e2", {2, 30})});
    call(d.Block(kLongBlock, "", {1, 33}), {&d.Var("sw", {0, 33})}, {&d.Var("n1", {2, 33})});
    call(d.Block(kLongBlock, "", {1, 35}), {&d.Var("rst", {0, 35})}, {&d.Var("n2", {2, 35})});
    return d.Text();
}

class FbdPrograms : public testing::Test {
protected:
    void SetUp() override {
        InitLanguageModel();
        RegisterFbdLanguage();
    }
};

TEST_F(FbdPrograms, TwinsLeaveEqualVariablesOverAHundredCycles) {
    ProgramBuilder text;
    Declare(text);
    text.Main().Var("edge2", "R_TRIG").Var("long1", kLongBlock).Var("long2", kLongBlock).Body(kTwinText);
    ProgramBuilder diagram;
    Declare(diagram);
    diagram.Main().Diagram(TwinDiagram(diagram.Program()));

    for (const std::uint64_t options : {183U, 247U, 4095U}) {
        SCOPED_TRACE(options);
        text.Program().CompilerParams = TCompilerParams::FromBits(options);
        diagram.Program().CompilerParams = TCompilerParams::FromBits(options);
        RunningProgram twin{text.Compile()};
        RunningProgram drawn{diagram.Compile()};
        for (int cycle = 0; cycle < 100; ++cycle) {
            for (RunningProgram* const program : {&twin, &drawn}) {
                program->Set<std::int16_t>("a", static_cast<std::int16_t>(cycle % 7 - 3));
                program->Set<std::int16_t>("b", static_cast<std::int16_t>(cycle % 5));
                program->Set<std::int16_t>("c", 3);
                program->Set<std::int16_t>("k", static_cast<std::int16_t>(1 + cycle % 4));
                program->Set("lo", -5.5);
                program->Set("x", cycle * 0.7 - 20);
                program->Set("hi", 12.25);
                program->Set("g", cycle % 2 == 1);
                program->Set("sw", cycle % 3 == 0);
                program->Set("rst", cycle % 4 == 0);
                program->Run();
            }
            for (const std::string_view name :
                 {"sum", "y", "sel", "latched", "rose", "done", "count", "x1", "y1", "loops", "e2", "n1", "n2"}) {
                // The strongest options drop what is written and never read, in both alike.
                ASSERT_EQ(twin.Has(name), drawn.Has(name)) << name;
                if (!twin.Has(name)) continue;
                ASSERT_EQ(twin.Cell(name).Get<std::uint64_t>(), drawn.Cell(name).Get<std::uint64_t>())
                    << name << " in cycle " << cycle;
            }
        }
        if (drawn.Has("n1")) {
            EXPECT_GT(drawn.Get<std::int16_t>("n1"), 0);
        }
    }
}

// The messages of the last compilation, "element: text", of one that must fail.
std::vector<std::string> FailedMessages(ProgramBuilder& program) {
    EXPECT_THROW(program.Compile(), std::exception);
    std::vector<std::string> lines;
    for (const TCompileMessage& message : GetCompilerMessages()) {
        if (message.kind == TCompileMessageKind::Error) lines.push_back(message.elementName + ": " + message.text);
    }
    return lines;
}

class FbdMessages : public FbdPrograms {
protected:
    void SetUp() override {
        FbdPrograms::SetUp();
        program_.Main().Var("a", "INT").Var("b", "INT").Var("sum", "INT").Const("LIMIT", "INT", "40");
    }

    ProgramBuilder program_;
};

TEST_F(FbdMessages, AVariableWiredStraightToAVariableAsksForMove) {
    DiagramBuilder d{program_.Program()};
    auto& source = d.Var("a", {0, 0});
    d.Wire(source, 1, d.Var("sum", {1, 0}), 1);
    program_.Main().Diagram(d.Text());
    EXPECT_THAT(
        FailedMessages(program_),
        Contains("FbdVar2: На вход переменной sum подано значение переменной a без использования функции MOVE"_cp));
}

// Two outputs on one crossing: the crossing, each output's pin and the input's pin each say so.
TEST_F(FbdMessages, TwoSourcesOnOneNetAreReportedAtTheCrossingAndAtEveryPin) {
    DiagramBuilder d{program_.Program()};
    auto& first = d.Function("ADD_INT", {1, 0});
    auto& second = d.Function("ADD_INT", {1, 2});
    auto& target = d.Function("ADD_INT", {3, 1});
    for (auto* call : {&first, &second}) {
        d.Wire(d.Var("a", {0, call == &first ? 0 : 2}), 1, *call, 1);
        d.Wire(d.Var("b", {0, call == &first ? 1 : 3}), 1, *call, 2);
    }
    d.Wire(d.Var("b", {2, 2}), 1, target, 2);
    d.Wire(target, 1, d.Var("sum", {4, 1}), 1);
    const TPoint centre{500, 150};
    d.Crossing(centre);
    const auto toCentre = [&](TIecPinnedElement& e, int pin, FbdPinSide side) {
        const TPoint p = e.GetDockPoint(*e.PinToDock(pin, side));
        if (side == FbdPinSide::Output) {
            d.Line(p, centre);
        } else {
            d.Line(centre, p);
        }
    };
    toCentre(first, 1, FbdPinSide::Output);
    toCentre(second, 1, FbdPinSide::Output);
    toCentre(target, 1, FbdPinSide::Input);
    program_.Main().Diagram(d.Text());
    const std::vector<std::string> messages = FailedMessages(program_);
    EXPECT_THAT(messages, Contains(HasSubstr("Точка пересечения объединяет линии, связанные больше чем с одним "_cp
                                             "источником данных [ADD_INT.OUT, ADD_INT.OUT]"_cp)));
    EXPECT_THAT(messages, Contains("FbdFunction1.OUT1: Выход OUT функции ADD_INT объединен с другими источниками "_cp
                                   "данных [ADD_INT.OUT]"_cp));
    EXPECT_THAT(messages, Contains("FbdFunction3.IN1: Вход IN1 функции ADD_INT связан больше чем с одним источником "_cp
                                   "данных [ADD_INT.OUT, ADD_INT.OUT]"_cp));
}

TEST_F(FbdMessages, ADeclarationChangedWhileTheDiagramWasClosedIsReportedOrFollowed) {
    DiagramBuilder d{program_.Program()};
    auto& add = d.Function("ADD_INT", {1, 0});
    d.Wire(d.Var("a", {0, 0}), 1, add, 1);
    d.Wire(d.Const("LIMIT", {0, 1}), 1, add, 2);
    d.Wire(add, 1, d.Var("sum", {2, 0}), 1);
    program_.Main().Diagram(d.Text());
    TCustomUnitTemplate& main = *program_.Program().Template();

    FindUnitVar(main, "sum")->SetVarName("total");
    EXPECT_NO_THROW(program_.Compile()) << "a renamed variable is found by its mark";

    main.Consts().Delete(main.Consts().IndexOfName("LIMIT"));
    EXPECT_THAT(FailedMessages(program_),
                Contains("FbdNamedConst4: Элемент \"Константа\" ссылается на неизвестную константу LIMIT"_cp));
}

TEST_F(FbdMessages, AnArrayReadWithoutAllItsIndexesIsHinted) {
    program_.AddArray("Grid", "INT", {{0, 2}, {0, 3}});
    program_.Main().Var("cells", "Grid");
    DiagramBuilder d{program_.Program()};
    auto& read = d.Function("AGET_INT", {1, 0});
    d.Wire(d.Var("cells", {0, 0}), 1, read, 1);
    d.Wire(d.Var("a", {0, 1}), 1, read, 2);
    d.Wire(read, 1, d.Var("sum", {2, 0}), 1);
    program_.Main().Diagram(d.Text());
    program_.Compile();
    std::vector<std::string> hints;
    for (const TCompileMessage& message : GetCompilerMessages()) {
        if (message.text.find("индекс"_cp) != std::string::npos) hints.push_back(message.text);
    }
    EXPECT_THAT(hints, testing::ElementsAre("Для AGET_INT не задан индекс по Y. Будет использован индекс 0"_cp));
}

// A line joins a crossing that it passes within 2 units of the centre. One that only ends in the crossing's square,
// 4 units left of the centre, holds a junction that no crossing takes, which the compiler cannot read.
TEST_F(FbdMessages, ALineJoinsACrossingThatItPassesAndNotOneThatItOnlyEndsNear) {
    for (const int offset : {4, -4}) {
        DiagramBuilder d{program_.Program()};
        auto& add = d.Function("ADD_INT", {1, 0});
        const TPoint centre{200, 200};
        d.Crossing(centre);
        d.Line(d.Var("a", {0, 1}).GetDockPoint(2), centre);
        d.Line(centre, add.GetDockPoint(1));
        d.Line({100, 420}, {centre.x + offset, centre.y});
        d.Wire(d.Var("b", {0, 0}), 1, add, 2);
        d.Wire(add, 1, d.Var("sum", {2, 0}), 1);
        program_.Main().Diagram(d.Text());
        if (offset > 0) {
            EXPECT_NO_THROW(program_.Compile()) << "the line passes the centre, joins, and carries nothing";
        } else {
            EXPECT_THAT(FailedMessages(program_), Contains(HasSubstr("Internal Error. Unknown Data Link Type (6)")));
        }
    }
}

// The body of a function or a block drawn: inputs, outputs and locals are the unit's own, and a function may not
// reach the program's variables.
TEST_F(FbdMessages, FunctionsAndBlocksMayBeDiagramsOfTheirOwn) {
    UnitBuilder twice = program_.AddFunction("Twice", "INT");
    twice.Input("X", "INT");
    DiagramBuilder f{program_.Program(), &twice.Unit()};
    auto& add = f.Function("ADD_INT", {1, 0});
    f.Wire(f.Var("X", {0, 0}), 1, add, 1);
    f.Wire(f.Var("X", {0, 1}), 1, add, 2);
    f.Wire(add, 1, f.Var("Result", {2, 0}), 1);
    twice.Diagram(f.Text());

    UnitBuilder tally = program_.AddBlock("Tally");
    tally.Input("IN", "INT").Output("TOTAL", "INT").Var("kept", "INT");
    DiagramBuilder b{program_.Program(), &tally.Unit()};
    auto& sum = b.Function("ADD_INT", {1, 0});
    b.Wire(b.Var("kept", {0, 0}), 1, sum, 1);
    b.Wire(b.Var("IN", {0, 1}), 1, sum, 2);
    auto& store = b.Function("MOVE_INT", {3, 0});
    b.Wire(sum, 1, b.Var("kept", {2, 0}), 1);
    b.Wire(b.Var("kept", {2, 1}), 1, store, 1);
    b.Wire(store, 1, b.Var("TOTAL", {4, 0}), 1);
    tally.Diagram(b.Text());

    program_.Main().Var("counter", "Tally").Body("sum := Twice(a); counter(IN := a, TOTAL => b);");
    RunningProgram running{program_.Compile()};
    running.Set<std::int16_t>("a", 7);
    running.Run();
    running.Run();
    EXPECT_EQ(running.Get<std::int16_t>("sum"), 14);
    EXPECT_EQ(running.Get<std::int16_t>("b"), 14) << "the block kept its sum between the cycles";

    DiagramBuilder wrong{program_.Program(), &twice.Unit()};
    auto& reach = wrong.Function("ADD_INT", {1, 0});
    wrong.Wire(wrong.Var("a", {0, 0}), 1, reach, 1);
    wrong.Wire(wrong.Var("X", {0, 1}), 1, reach, 2);
    wrong.Wire(reach, 1, wrong.Var("Result", {2, 0}), 1);
    twice.Diagram(wrong.Text());
    EXPECT_THAT(FailedMessages(program_), Contains("FbdVar2: Функции не могут обращаться к глобальным переменным"_cp));
}

TEST_F(FbdMessages, TheZoomAtSavingChangesNothingThatRuns) {
    DiagramBuilder d{program_.Program()};
    auto& low = d.Function("ADD_INT", {1, 0});
    auto& high = d.Function("ADD_INT", {3, 0});
    low.SetOrigRect(TRect::At({240, 104}, low.OrigSize().OrigRect().Size()));
    high.SetOrigRect(TRect::At({640, 101}, high.OrigSize().OrigRect().Size()));
    d.Wire(d.Var("a", {0, 0}), 1, low, 1);
    d.Wire(d.Var("b", {0, 1}), 1, low, 2);
    d.Wire(low, 1, d.Var("sum", {2, 0}), 1);
    d.Wire(d.Var("sum", {2, 1}), 1, high, 1);
    d.Wire(d.Var("b", {2, 2}), 1, high, 2);
    d.Wire(high, 1, d.Var("a", {4, 0}), 1);
    std::vector<Bytes> images;
    for (const double scale : {0.2, 1.0, 4.0}) {
        d.Diagram().SetScale(scale);
        const std::string text = d.Text();
        program_.Main().Diagram(text);
        images.push_back(program_.Compile());
    }
    // All but the source's version and the time of compiling, which every compilation changes.
    for (Bytes& image : images) {
        std::fill(image.begin() + offsetof(SicHeader, sourceVersion),
                  image.begin() + offsetof(SicHeader, machineOffset), std::byte{});
    }
    EXPECT_EQ(images[0], images[1]);
    EXPECT_EQ(images[1], images[2]);
}

TEST_F(FbdMessages, AnOldProgramsDiagramIsUpgradedOnLoading) {
    ProgramBuilder old;
    old.Main().Var("level", "LREAL");
    DiagramBuilder d{old.Program()};
    auto& move = d.Function("MOVE_LREAL", {1, 0});
    d.Wire(d.Literal(kLrealType, "2.5", {0, 0}), 1, move, 1);
    d.Wire(move, 1, d.Var("level", {2, 0}), 1);
    old.Main().Diagram(d.Text());
    old.Program().SourceFormatVersion = kCurrentSourceFormatVersion;
    std::string text = UnitToText(old.Program());
    text.erase(text.find("  SourceFormatVersion"), text.find("SourceVersion =") - text.find("  SourceFormatVersion"));
    for (const std::string_view end : {"\r\n", "'"}) {
        for (std::size_t at; (at = text.find(Format("TypeNo = 3%s", end))) != std::string::npos;) {
            text.replace(at, 10, "TypeNo = 11");
        }
    }

    const auto loaded = NewOwned<TProgram>();
    ProgramFromText(*loaded, text);
    const std::string diagram = loaded->SourceText().Text();
    EXPECT_NE(diagram.find("    TypeNo = 3\r\n"), std::string::npos) << diagram;
    EXPECT_EQ(diagram.find("TypeNo = 11"), std::string::npos);
    Bytes image;
    EXPECT_EQ(CompileUnitForDebug(loaded.Get(), image), TCompileResult::Success);
}

std::string ExampleFile(std::string_view name) {
    std::ifstream in{std::string{VELMORA_EXAMPLES} + "/pumping-station/" + std::string{name}, std::ios::binary};
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// As the sample project declares them.
void DeclareStation(ProgramBuilder& program) {
    UnitBuilder main = program.Main();
    for (const std::string_view name : {"inflow", "setpoint", "outflow", "level", "sp", "delivery", "change"}) {
        main.Var(name, "LREAL");
    }
    main.Var("pump", "BOOL").Const("kGain", "LREAL", "0.05");
}

TEST_F(FbdPrograms, TheStationsDiagramRunsAsItsText) {
    ProgramBuilder text{"Station"};
    DeclareStation(text);
    text.Main().Text(ExampleFile("station.st"));
    ProgramBuilder diagram{"Station"};
    DeclareStation(diagram);
    diagram.Main().Diagram(ExampleFile("station.fbd"));
    RunningProgram twin{text.Compile()};
    RunningProgram drawn{diagram.Compile()};
    int switches = 0;
    bool pump = false;
    for (int cycle = 0; cycle < 2000; ++cycle) {
        for (RunningProgram* const program : {&twin, &drawn}) {
            program->Set("inflow", 10.0 + 8.0 * ((cycle / 300) % 2));
            program->Set("setpoint", cycle < 1000 ? 50.0 : 120.0);
            program->Set("outflow", 30.0);
            program->Run();
        }
        for (const std::string_view name : {"level", "pump", "sp", "delivery", "change"}) {
            ASSERT_EQ(twin.Cell(name).Get<std::uint64_t>(), drawn.Cell(name).Get<std::uint64_t>())
                << name << " in cycle " << cycle;
        }
        switches += std::exchange(pump, drawn.Get<bool>("pump")) != pump;
    }
    EXPECT_GT(switches, 4) << "the pump goes on and off";
}

// The temporary of an array output is an array of the program's own, never one that another variable holds.
TEST_F(FbdMessages, AnArrayOutputIsAnArrayOfItsOwn) {
    program_.AddArray("Triple", "INT", {{0, 2}});
    program_.Main().Var("mine", "Triple", "5, 6, 7");
    UnitBuilder fill = program_.AddBlock("Fill");
    fill.Output("CELLS", "Triple").Body("CELLS[0] := 11; CELLS[1] := 22; CELLS[2] := 33;");
    program_.Main().Var("filler", "Fill");
    DiagramBuilder d{program_.Program()};
    auto& block = d.Block("Fill", "filler", {1, 0});
    auto& read = d.Function("AGET_INT", {2, 1});
    d.Wire(block, 1, read, 1);
    d.Wire(d.Var("a", {1, 2}), 1, read, 2);
    d.Wire(read, 1, d.Var("sum", {3, 0}), 1);
    auto& again = d.Function("AGET_INT", {2, 3});
    d.Wire(d.Var("mine", {1, 3}), 1, again, 1);
    d.Wire(d.Var("a", {1, 4}), 1, again, 2);
    d.Wire(again, 1, d.Var("b", {3, 3}), 1);
    program_.Main().Diagram(d.Text());
    RunningProgram running{program_.Compile()};
    running.Set<std::int16_t>("a", 1);
    running.Run();
    EXPECT_EQ(running.Get<std::int16_t>("sum"), 22);
    EXPECT_EQ(running.Get<std::int16_t>("b"), 6) << "the program's own array is left as it was";
}

// In user order the numbers decide, not the places: the first statement reads what the second wrote a cycle ago.
TEST_F(FbdMessages, StatementsRunInTheUsersOrderWhateverTheirPlaces) {
    DiagramBuilder d{program_.Program()};
    d.Diagram().ExecIndexes().SetExecKind(TFbdExecKind::feUser);
    auto& store = d.Function("MOVE_INT", {1, 0});
    d.Wire(d.Var("a", {0, 0}), 1, store, 1);
    d.Wire(store, 1, d.Var("b", {2, 0}), 1);
    auto& read = d.Function("MOVE_INT", {1, 1});
    d.Wire(d.Var("b", {0, 1}), 1, read, 1);
    d.Wire(read, 1, d.Var("sum", {2, 1}), 1);
    store.SetExecIndex(9);
    read.SetExecIndex(2);
    program_.Main().Diagram(d.Text());
    RunningProgram running{program_.Compile()};
    running.Set<std::int16_t>("a", 5);
    running.Run();
    EXPECT_EQ(running.Get<std::int16_t>("b"), 5);
    EXPECT_EQ(running.Get<std::int16_t>("sum"), 0);
    running.Run();
    EXPECT_EQ(running.Get<std::int16_t>("sum"), 5);
}

// A return wired to a condition ends the cycle when it holds; an unwired jump always jumps, to a label of any case.
TEST_F(FbdMessages, AWiredReturnAndAnUnwiredJumpSkipWhatFollows) {
    DiagramBuilder d{program_.Program()};
    auto& positive = d.Function("GT_INT", {1, 0});
    d.Wire(d.Var("a", {0, 0}), 1, positive, 1);
    d.Wire(d.Literal(kIntType, "0", {0, 1}), 1, positive, 2);
    d.Wire(positive, 1, d.Return({2, 0}), 1);
    d.Goto("Skip", {1, 2});
    auto& skipped = d.Function("MOVE_INT", {1, 3});
    d.Wire(d.Literal(kIntType, "1", {0, 3}), 1, skipped, 1);
    d.Wire(skipped, 1, d.Var("b", {2, 3}), 1);
    d.Label("SKIP", {1, 4});
    auto& reached = d.Function("MOVE_INT", {1, 5});
    d.Wire(d.Literal(kIntType, "2", {0, 5}), 1, reached, 1);
    d.Wire(reached, 1, d.Var("sum", {2, 5}), 1);
    program_.Main().Diagram(d.Text());
    RunningProgram running{program_.Compile()};
    running.Set<std::int16_t>("a", 1);
    running.Run();
    EXPECT_EQ(running.Get<std::int16_t>("sum"), 0) << "returned before it";
    running.Set<std::int16_t>("a", 0);
    running.Run();
    EXPECT_EQ(running.Get<std::int16_t>("sum"), 2);
    EXPECT_EQ(running.Get<std::int16_t>("b"), 0) << "jumped over it";
}

// An output goes to every variable wired to it, and the inputs wired to it read its temporary. An input left open
// reads zero, unless the options ask for every input to be wired.
TEST_F(FbdMessages, AnOutputFeedsItsVariablesAndItsReadersAndAnOpenInputReadsZero) {
    program_.Main().Var("c", "INT").Var("e", "INT");
    DiagramBuilder d{program_.Program()};
    auto& add = d.Function("ADD_INT", {1, 0});
    d.Wire(d.Var("a", {0, 0}), 1, add, 1);
    d.Wire(d.Var("b", {0, 1}), 1, add, 2);
    d.Wire(add, 1, d.Var("sum", {3, 0}), 1);
    d.Wire(add, 1, d.Var("c", {3, 1}), 1);
    auto& open = d.Function("ADD_INT", {2, 2});
    d.Wire(add, 1, open, 1);
    d.Wire(open, 1, d.Var("e", {3, 2}), 1);
    program_.Main().Diagram(d.Text());
    RunningProgram running{program_.Compile()};
    running.Set<std::int16_t>("a", 3);
    running.Set<std::int16_t>("b", 4);
    running.Run();
    for (const std::string_view name : {"sum", "c", "e"}) EXPECT_EQ(running.Get<std::int16_t>(name), 7) << name;

    program_.Program().CompilerParams = kDefaultCompilerParams - TCompilerParams{cpInDisconnect};
    EXPECT_THAT(FailedMessages(program_),
                Contains(open.Name() + ": " + "Вход 2 функции ADD_INT не имеет фактического параметра"_cp));
}

// Every faulty element says so in the same compilation, also after an earlier one failed.
TEST_F(FbdMessages, EveryFaultyElementIsReportedInOneCompilation) {
    program_.Main().Var("gone", "INT");
    DiagramBuilder d{program_.Program()};
    const std::string unnamed = d.Label("", {0, 0}).Name();
    const std::string aimless = d.Goto("", {1, 0}).Name();
    d.Label("Again", {0, 1});
    const std::string twice = d.Label("AGAIN", {0, 2}).Name();
    const std::string lost = d.Goto("nowhere", {1, 2}).Name();
    auto& open = d.Function("ADD_INT", {1, 3});
    d.Wire(d.Var("a", {0, 3}), 1, open, 1);
    d.Wire(open, 1, d.Var("sum", {2, 3}), 1);
    auto& add = d.Function("ADD_INT", {1, 5});
    d.Wire(d.Var("a", {0, 5}), 1, add, 1);
    d.Wire(d.Var("b", {0, 6}), 1, add, 2);
    d.Wire(add, 1, d.Var("gone", {2, 5}), 1);
    program_.Main().Diagram(d.Text());
    TCustomUnitTemplate& main = *program_.Program().Template();
    main.Locals().Delete(main.Locals().IndexOfName("gone"));
    program_.Program().CompilerParams = kDefaultCompilerParams - TCompilerParams{cpInDisconnect};
    const std::vector<std::string> messages = FailedMessages(program_);
    for (const std::string& expected : {
             unnamed + ": " + "Неизвестное имя метки"_cp,
             aimless + ": " + "Для элемента GOTO не указана метка"_cp,
             twice + ": " + "Повторное использование метки AGAIN"_cp,
             lost + ": " + "Элемент GOTO ссылается на неизвестную метку nowhere"_cp,
             open.Name() + ": " + "Вход 2 функции ADD_INT не имеет фактического параметра"_cp,
             add.Name() + ": " + "Элемент \"Переменная\" ссылается на неизвестную переменную gone"_cp,
             add.Name() + ": " + "Выход OUT функции ADD_INT не удается связать с переменной-приемником"_cp,
         }) {
        EXPECT_THAT(messages, Contains(expected));
    }
}

// Each output has a temporary named by its call's number; a block drawn without an instance gets one, and a hint.
TEST_F(FbdMessages, OutputsHaveNumberedTemporariesAndBlocksWithoutInstancesGetOne) {
    program_.Main().Var("up", "BOOL").Var("first", "BOOL").Var("second", "BOOL");
    DiagramBuilder d{program_.Program()};
    const std::string hint = "Для блока R_TRIG автоматически создана переменная"_cp;
    std::vector<std::string> expected;
    for (const auto& [row, target] : {std::pair{0, "first"}, std::pair{2, "second"}}) {
        auto& edge = d.Block("R_TRIG", "", {1, row});
        expected.push_back(edge.Name() + ": " + hint);
        d.Wire(d.Var("up", {0, row}), 1, edge, 1);
        d.Wire(edge, 1, d.Var(target, {2, row}), 1);
    }
    program_.Main().Diagram(d.Text());
    RunningProgram running{program_.Compile()};
    std::vector<std::string> hints;
    for (const TCompileMessage& message : GetCompilerMessages()) {
        if (message.kind == TCompileMessageKind::Hint) hints.push_back(message.elementName + ": " + message.text);
    }
    EXPECT_EQ(hints, expected);
    EXPECT_TRUE(running.Has("%FBD_1_OUT_1"));
    EXPECT_TRUE(running.Has("%FBD_2_OUT_1"));
    running.Set("up", true);
    running.Run();
    EXPECT_TRUE(running.Get<bool>("first"));
    EXPECT_TRUE(running.Get<bool>("second")) << "each block has an instance of its own";
}

// A constant bound to a point is read from a variable of its own, one for every use.
TEST_F(FbdMessages, APointBoundConstantUsedTwiceIsReadThroughOneVariable) {
    program_.Main().Const("LEVEL", "INT", "3").Reads(7).Var("c", "INT");
    DiagramBuilder d{program_.Program()};
    for (const auto& [row, target] : {std::pair{0, "sum"}, std::pair{2, "c"}}) {
        auto& add = d.Function("ADD_INT", {1, row});
        d.Wire(d.Const("LEVEL", {0, row}), 1, add, 1);
        d.Wire(d.Var("a", {0, row + 1}), 1, add, 2);
        d.Wire(add, 1, d.Var(target, {2, row}), 1);
    }
    program_.Main().Diagram(d.Text());
    RunningProgram running{program_.Compile()};
    ASSERT_TRUE(running.Has("LEVEL"));
    running.Set<std::int16_t>("LEVEL", 30);
    running.Set<std::int16_t>("a", 4);
    running.Run();
    EXPECT_EQ(running.Get<std::int16_t>("sum"), 34);
    EXPECT_EQ(running.Get<std::int16_t>("c"), 34);
}

// A pin declared NOT is negated unless the diagram inverts it again; an inverted plain pin is negated.
TEST_F(FbdMessages, ADeclaredNotPinIsNegatedUnlessTheDiagramInvertsItAgain) {
    program_.Main().Var("sw", "BOOL").Var("plain", "BOOL").Var("twice", "BOOL").Var("once", "BOOL");
    UnitBuilder pass = program_.AddFunction("Pass", "BOOL");
    pass.Input("X", "BOOL", TPinParam::Not).Body("Result := X;");
    DiagramBuilder d{program_.Program()};
    const auto call = [&](int row, bool inverted, std::string_view target) {
        auto& element = d.Function("Pass", {1, row});
        element.SetInvertedInputs(inverted ? 1 : 0);
        d.Wire(d.Var("sw", {0, row}), 1, element, 1);
        d.Wire(element, 1, d.Var(target, {2, row}), 1);
    };
    call(0, false, "plain");
    call(1, true, "twice");
    auto& conjunction = d.Function("AND_BOOL", {1, 2});
    conjunction.SetInvertedInputs(1);
    d.Wire(d.Var("sw", {0, 2}), 1, conjunction, 1);
    d.Wire(d.Var("sw", {0, 3}), 1, conjunction, 2);
    d.Wire(conjunction, 1, d.Var("once", {2, 2}), 1);
    program_.Main().Diagram(d.Text());
    RunningProgram running{program_.Compile()};
    running.Set("sw", true);
    running.Run();
    EXPECT_FALSE(running.Get<bool>("plain"));
    EXPECT_TRUE(running.Get<bool>("twice"));
    EXPECT_FALSE(running.Get<bool>("once"));
}

TEST_F(FbdMessages, AFunctionDrawnWithABlockCallIsRefusedAtTheCall) {
    UnitBuilder twice = program_.AddFunction("Twice", "BOOL");
    twice.Input("X", "BOOL");
    DiagramBuilder f{program_.Program(), &twice.Unit()};
    auto& edge = f.Block("R_TRIG", "", {1, 0});
    f.Wire(f.Var("X", {0, 0}), 1, edge, 1);
    f.Wire(edge, 1, f.Var("Result", {2, 0}), 1);
    twice.Diagram(f.Text());
    program_.Main().Var("on", "BOOL").Body("on := Twice(TRUE);");
    EXPECT_THAT(FailedMessages(program_),
                Contains(edge.Name() + ": " + "Функции не могут вызывать функциональные блоки"_cp));
}

}  // namespace
}  // namespace velmora::test
