// The grid benchmark: each kind of grid adds its figures to one report.
#pragma once

#include "bench/support/report.h"

namespace velmora::bench {

void MeasurePlainGrid(Report& report);
void MeasureDataGrid(Report& report);
void MeasureDataTree(Report& report);

}  // namespace velmora::bench
