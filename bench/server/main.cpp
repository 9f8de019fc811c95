// The project server, as a real process with real databases.
#include "bench/server/figures.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/sandbox.h"

int main() {
    using namespace velmora;
    EnterSandbox();
    const ChildProcess hub = StartHub();
    bench::Report report;
    bench::MeasurePointsPacket(report);
    bench::MeasureArchiveLoad(report);
    bench::MeasureNodeLoad(report);
    return report.ExitCode();
}
