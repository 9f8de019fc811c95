// The OPC benchmark's cases, one function each, run by main in turn.
#pragma once

#include "bench/support/report.h"

namespace velmora::bench {

void MeasureClientInputTurn(Report& report);
// AddItems and the subscription tick of the server over a plant of 50,000 points.
void MeasureServer(Report& report);
// The node's cycle time under sixteen clients of the real server, and the server's share of a core.
void MeasureServerLoad(Report& report);

}  // namespace velmora::bench
