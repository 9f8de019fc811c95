// OPC Data Access: what the client and the server cost a point.
#include "bench/opc/opc_bench.h"

int main() {
    velmora::bench::Report report;
    velmora::bench::MeasureClientInputTurn(report);
    velmora::bench::MeasureServer(report);
    velmora::bench::MeasureServerLoad(report);
    return report.ExitCode();
}
