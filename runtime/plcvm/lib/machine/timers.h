// A timer is a TIME cell with its running flag set. Once a run, every running timer grows by the time that has passed
// on the computer's clock counter, whose last reading is kept in the image and so outlives the task.
#pragma once

#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora::vm {

// Lists the variables and arrays that can be timers.
void CollectTimers(BoundMachine& machine);

void AdvanceTimers(BoundMachine& machine);

}  // namespace velmora::vm
