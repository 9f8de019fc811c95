// The figures of the project server. Each makes its own database in the running server.
#pragma once

#include "bench/support/report.h"

namespace velmora::bench {

void MeasurePointsPacket(Report& report);
void MeasureArchiveLoad(Report& report);
void MeasureNodeLoad(Report& report);

}  // namespace velmora::bench
