// The parts of the archive viewers' benchmark, each adding its figures to the report.
#pragma once

#include "bench/support/report.h"

namespace velmora::bench {

void MeasureTableRebuild(Report& report);
void MeasureTablePrint(Report& report);
void MeasureIdleWindows(Report& report);

}  // namespace velmora::bench
