// The figures of the Modbus benchmark, one function each.
// They run in a sandbox, with the log silenced.
#pragma once

#include "bench/support/report.h"

namespace velmora::bench {

void MeasureTcpSlave(Report& report);
void MeasureMasterTask(Report& report);

}  // namespace velmora::bench
