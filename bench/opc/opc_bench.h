// The OPC benchmark's cases, one function each, run by main in turn.
#pragma once

#include "bench/support/report.h"

namespace velmora::bench {

void MeasureClientInputTurn(Report& report);

}  // namespace velmora::bench
