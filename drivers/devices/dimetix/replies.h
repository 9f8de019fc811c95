// The sensor's ASCII frames: commands "s", its address digit and a letter, ended by CR LF; replies "g", the address,
// the command's letter or '@' for an error, the data and CR LF. No I/O.
#pragma once

#include <optional>

#include "drivers/common/line_log.h"
#include "drivers/devices/dimetix/dimetix.h"
#include "platform/os/bytes.h"

namespace velmora::dimetix {

enum class Command { Read, LaserOn, LaserOff, StartTracking, StopClear };

Bytes CommandFrame(Command command, int sensor);

// The frame when it is a whole reply; else logs why not and gives nothing.
ByteView CheckReply(std::span<std::byte> frame, const LineLog& log);

// What a queued command's caller gets as its result for a reply of this frame.
int CommandResult(ByteView reply);

// The number that begins the text, which may go on after a '+'.
std::optional<int> LeadingNumber(std::string_view text);

// Takes the reply to a read command, or silence (empty), into the sensor's record. False when it counts as no reply.
bool TakeReading(ByteView reply, int sensor, FlsDeviceData& data, const LineLog& log);

}  // namespace velmora::dimetix
