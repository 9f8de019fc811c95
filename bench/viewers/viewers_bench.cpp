// A viewer is a whole process: start, find the runtime, attach, search the table by name, print, end.
#include "bench/support/report.h"
#include "core/log/log.h"
#include "core/text/printf.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr int kPoints = 100000;
constexpr int kRuns = 21;

NodeConfig ManyPoints() {
    NodeConfig config;
    for (int n = 1; n <= kPoints; ++n) config.AddPoint(StrPrintf("Point %06d", n));
    return config;
}

bench::Seconds Run(const std::vector<std::string>& words) {
    return bench::MedianTime(kRuns, [&] {
        const ProgramResult result = RunProgram(words);
        if (result.exitCode != 0 || result.output.find("Name:             Point 099999\n") == std::string::npos) {
            throw std::runtime_error{"the viewer failed: " + result.output};
        }
    });
}

void Measure(bench::Report& report) {
    const TestNode node{ManyPoints()};
    report.AtMost("one point by name out of 100,000", Run({"pointview", "Point 099999"}), 50ms);
    report.AtMost("the same by its number", Run({"pointview", "99999"}), 50ms);
}

}  // namespace
}  // namespace velmora

int main() {
    velmora::EnterSandbox();
    velmora::LogSetLevel(0);
    velmora::bench::Report report;
    velmora::Measure(report);
    return report.ExitCode();
}
