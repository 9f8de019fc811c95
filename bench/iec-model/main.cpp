// How long a large program takes from stored text to the model and back, and how that grows with its size.
#include "bench/support/report.h"
#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/units/program_text.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

constexpr int kVariables = 5000;
constexpr int kRuns = 7;

bench::Seconds LoadAndStore(int variables) {
    const auto program = NewOwned<TProgram>();
    program->SourceFormatVersion = kCurrentSourceFormatVersion;
    for (int i = 0; i < variables; ++i)
        program->Template()->Locals().AddVar("V" + std::to_string(i), vcGlobal, kDintType);
    const std::string text = UnitToText(*program);
    return bench::MedianTime(kRuns,
                             [&] { bench::Keep(UnitToText(ProgramFromText(*NewOwned<TProgram>(), text)).size()); });
}

}  // namespace

int main() {
    bench::Report report;
    const bench::Seconds single = LoadAndStore(kVariables);
    report.AtMost("load and store 5,000 variables", single, 300ms);
    report.Ratio("load and store 10,000 variables", LoadAndStore(2 * kVariables), "5,000", single, 2.5);
    return report.ExitCode();
}
