// How long a large function block diagram takes from its stored text to an image, against its Structured Text twin.

#include <vector>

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

void Prepare(test::ProgramBuilder& program) {
    program.Program().CompilerParams = kDefaultCompilerParams;
}

void BuildDiagram(test::ProgramBuilder& program, int elements) {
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
    Prepare(program);
}

void BuildText(test::ProgramBuilder& program, int elements) {
    std::string body;
    for (int group = 0; group < elements / kElementsInGroup; ++group) {
        body +=
            Format(kOperators[group % std::size(kOperators)], VarName(group), VarName(group + 1), VarName(group + 2));
    }
    Declare(program).Body(body);
    Prepare(program);
}

// The median compile time of each program, compiled again as an engineer compiles a program again. The programs take
// turns, an untimed run and a timed one of each at a time: the machine's cores change speed from one second to the
// next, and so each program's median meets the same mix of speeds, and finds the memory and caches as its own last
// run left them rather than as the other programs did.
std::vector<bench::Seconds> AlternateMedians(const std::vector<test::ProgramBuilder*>& programs) {
    std::vector<std::vector<bench::Seconds>> times(programs.size());
    for (int run = 0; run < kRuns; ++run) {
        for (std::size_t index = 0; index < programs.size(); ++index) {
            const test::ProgramBuilder& program = *programs[index];
            const auto compile = [&] { bench::Keep(program.Compile(TCompileMode::Runtime).size()); };
            compile();
            times[index].push_back(bench::Time(compile));
        }
    }
    std::vector<bench::Seconds> medians;
    for (std::vector<bench::Seconds>& samples : times) medians.push_back(bench::Percentile(std::move(samples), 0.5));
    return medians;
}

}  // namespace

int main() {
    RegisterFbdLanguage();
    test::ProgramBuilder twin;
    test::ProgramBuilder small;
    test::ProgramBuilder large;
    BuildText(twin, 2'000);
    BuildDiagram(small, 2'000);
    BuildDiagram(large, 8'000);
    const std::vector<bench::Seconds> medians = AlternateMedians({&twin, &small, &large});
    bench::Report report;
    report.Ratio("load and compile a diagram of 2,000 elements", medians[1], "its Structured Text twin", medians[0], 3);
    report.Ratio("load and compile a diagram of 8,000 elements", medians[2], "2,000", medians[1], 5);
    return report.ExitCode();
}
