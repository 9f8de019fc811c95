// How long the compiler takes from the source of a large program to its image.

#include <vector>

#include "bench/support/report.h"
#include "platform/base/format.h"
#include "tests/support/iec/program_builder.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

constexpr int kVariablesOfAType = 200;
constexpr int kRuns = 5;

// Ten statements, nested ones included, on the variables numbered by the two arguments.
constexpr int kStatementsInGroup = 10;
constexpr std::string_view kGroup = R"(
r%0:d := (r%1:d + i%0:d) * 1.5 - d%1:d / 4;
IF (r%0:d > 10.0) AND b%1:d THEN d%0:d := d%1:d + i%0:d * 3; ELSE r%1:d := Scale(r%0:d, i%1:d); END_IF;
FOR n := 0 TO 9 DO d%1:d := d%0:d; table[n] := table[n] + r%1:d * r%0:d; END_FOR;
CASE i%0:d OF 1, 3..5: i%1:d := MAX_INT(i%0:d * 3, %1:d); END_CASE;
delay(IN := b%0:d, PT := T#5s, Q => b%1:d);
)";

// Owns the program's model, which the builder only views.
struct BenchProgram {
    test::ProgramBuilder program;

    BenchProgram(int statements, TCompilerParams params) {
        program.AddArray("Samples", "LREAL", {{0, 9}});
        program.AddFunction("Scale", "LREAL").Input("Raw", "LREAL").Input("Gain", "INT").Body("Result := Raw * Gain;");
        test::UnitBuilder main = program.Main().Var("n", "INT").Var("table", "Samples").Var("delay", "TON");
        for (int number = 0; number < kVariablesOfAType; ++number) {
            main.Var(Format("b%d", number), "BOOL").Var(Format("i%d", number), "INT");
            main.Var(Format("d%d", number), "DINT").Var(Format("r%d", number), "LREAL");
        }
        std::string body;
        for (int group = 0; group < statements / kStatementsInGroup; ++group) {
            body += Format(kGroup, group % kVariablesOfAType, (group * 7 + 1) % kVariablesOfAType);
        }
        main.Body(body);
        program.Program().CompilerParams = params;
    }

    bench::Seconds Compile() const {
        return bench::Time([&] { bench::Keep(program.Compile(TCompileMode::Runtime).size()); });
    }
};

}  // namespace

int main() {
    bench::Report report;
    // The two sizes are compiled in turns, so that both meet the processors' changes of speed alike.
    const BenchProgram small{10'000, kDefaultCompilerParams};
    const BenchProgram large{50'000, kDefaultCompilerParams};
    std::vector<bench::Seconds> smallTimes;
    std::vector<bench::Seconds> largeTimes;
    for (int run = 0; run < kRuns; ++run) {
        smallTimes.push_back(small.Compile());
        largeTimes.push_back(large.Compile());
    }
    const bench::Seconds base = bench::Percentile(smallTimes, 0.5);
    report.AtMost("compile 10,000 statements", base, 500ms);
    report.Ratio("compile 50,000 statements", bench::Percentile(largeTimes, 0.5), "10,000", base, 6);
    const BenchProgram optimized{2'000, test::kAllOptimizations};
    report.AtMost(
        "compile 2,000 statements, all optimizations",
        bench::MedianTime(kRuns, [&] { bench::Keep(optimized.program.Compile(TCompileMode::Runtime).size()); }), 5s);
    return report.ExitCode();
}
