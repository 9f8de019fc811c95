// The loop that executes decoded instructions.
#pragma once

#include <cstdint>

#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora::vm {

// Executes from CP, which must lie inside the code, until `budget` commands (at least one) are done, CP has left the
// code, or there is a stop reason. Works on the machine's `run` registers and counts the commands there.
void Interpret(BoundMachine& machine, std::int64_t budget);

}  // namespace velmora::vm
