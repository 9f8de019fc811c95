// What the Superflo2e driver's line takes from a reply and does with it, for the tests that feed it noise.
#pragma once

#include "drivers/devices/common/superflo_device.h"

namespace velmora::superflo2e {

extern const superflo::Model kModel;
// The reply within a received frame, or nothing.
ByteView CheckReply(std::span<std::byte> frame, const LineLog& log);

}  // namespace velmora::superflo2e
