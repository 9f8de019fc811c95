// Operator commands on their way to the control manager: each is journalled, the DIRECT queue is opened when it is
// not yet, and the answer says whether the command was queued. The rights are checked before these are called.
// A queued command is followed until it ends: one that is not carried out, for a point of another node above all, or
// one that this node refuses while its work cycle stands still, is journalled and shown in a box once the station
// learns of it. Main thread only, but for CommandOutcomesAwaited.
#pragma once

#include <cstdint>

namespace velmora {

enum class CommandMode : std::int32_t { PulseOrSet = 1, LevelOrClear = 2 };

bool SendSetValueCommand(int pointIndex, int mode, double value);
bool SendSetStatusCommand(int pointIndex, std::uint32_t mask, int mode);
bool SendAckEventCommand(int eventIndex, int cookie);

// Called in every work cycle, and between cycles while an outcome is awaited: journals each command that has failed
// since, and gives up on any left without an answer. The boxes that tell of them open once the call has returned, one
// after another.
void ReportCommandOutcomes();
// Whether a command sent waits for its outcome; any thread may ask.
bool CommandOutcomesAwaited();
// Before the station leaves its runtime; a command still followed then is not reported.
void ForgetCommandOutcomes();

}  // namespace velmora
