// Operator commands on their way to the control manager: each is journalled, the DIRECT queue is opened when it is
// not yet, and the answer says whether the command was queued. The rights are checked before these are called.
#pragma once

#include <cstdint>

namespace velmora {

enum class CommandMode : std::int32_t { PulseOrSet = 1, LevelOrClear = 2 };

bool SendSetValueCommand(int pointIndex, int mode, double value);
bool SendSetStatusCommand(int pointIndex, std::uint32_t mask, int mode);
bool SendAckEventCommand(int eventIndex, int cookie);

}  // namespace velmora
