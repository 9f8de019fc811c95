// How long a large function block diagram takes from its stored text to an image, against its Structured Text twin.

#include "bench/support/report.h"
#include "desktop/iec/compiler/fbd/fbd_language.h"
#include "platform/base/format.h"
#include "tests/support/iec/diagram_builder.h"
#include "tests/support/iec/program_builder.h"

using namespace velmora;

namespace {

constexpr int kVariablesOfAType = 200;
constexpr int kRuns = 5;
// Two inputs, a call, a result and the three lines between them.
constexpr int kElementsInGroup = 7;
constexpr int kGroupsInBand = 10;
constexpr int kColumnsOfGroup = 4;
constexpr int kRowsOfBand = 2;
constexpr std::string_view kFunctions[] = {"ADD_INT", "SUB_INT", "MUL_INT", "MAX_INT"};
constexpr std::string_view kOperators[] = {"%s := %s + %s;\n", "%s := %s - %s;\n", "%s := %s * %s;\n",
                                           "%s := MAX_INT(%s, %s);\n"};

std::string VarName(int number) {
    return Format("v%d", number % kVariablesOfAType);
}

test::UnitBuilder Declare(test::ProgramBuilder& program) {
    test::UnitBuilder main = program.Main();
    for (int number = 0; number < kVariablesOfAType; ++number) main.Var(VarName(number), "INT");
    return main;
}

bench::Seconds Median(test::ProgramBuilder& program) {
    program.Program().CompilerParams = kDefaultCompilerParams;
    return bench::MedianTime(kRuns, [&] { bench::Keep(program.Compile(TCompileMode::Runtime).size()); });
}

bench::Seconds DiagramTime(int elements) {
    test::ProgramBuilder program;
    Declare(program);
    test::DiagramBuilder diagram{program.Program()};
    for (int group = 0; group < elements / kElementsInGroup; ++group) {
        const int column = group % kGroupsInBand * kColumnsOfGroup;
        const int row = group / kGroupsInBand * kRowsOfBand;
        TIecFunctionElement& call = diagram.Function(kFunctions[group % std::size(kFunctions)], {column + 1, row});
        diagram.Wire(diagram.Var(VarName(group + 1), {column, row}), 1, call, 1);
        diagram.Wire(diagram.Var(VarName(group + 2), {column, row + 1}), 1, call, 2);
        diagram.Wire(call, 1, diagram.Var(VarName(group), {column + 2, row}), 1);
    }
    program.Main().Diagram(diagram.Text());
    return Median(program);
}

bench::Seconds TextTime(int elements) {
    test::ProgramBuilder program;
    std::string body;
    for (int group = 0; group < elements / kElementsInGroup; ++group) {
        body +=
            Format(kOperators[group % std::size(kOperators)], VarName(group), VarName(group + 1), VarName(group + 2));
    }
    Declare(program).Body(body);
    return Median(program);
}

}  // namespace

int main() {
    RegisterFbdLanguage();
    bench::Report report;
    const bench::Seconds twin = TextTime(2'000);
    const bench::Seconds base = DiagramTime(2'000);
    report.Ratio("load and compile a diagram of 2,000 elements", base, "its Structured Text twin", twin, 3);
    report.Ratio("load and compile a diagram of 8,000 elements", DiagramTime(8'000), "2,000", base, 5);
    return report.ExitCode();
}
