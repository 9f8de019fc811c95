#include "bench/modbus/figures.h"
#include "core/log/log.h"
#include "tests/support/sandbox.h"

int main() {
    using namespace velmora;
    EnterSandbox();
    LogSetLevel(0);
    bench::Report report;
    bench::MeasureTcpSlave(report);
    bench::MeasureMasterTask(report);
    return report.ExitCode();
}
