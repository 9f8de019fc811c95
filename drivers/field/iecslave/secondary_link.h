// The secondary link layer of IEC 60870-5-101: from a frame of the master to the frame that answers it.
// It does no I/O, and takes the station's lock itself.
#pragma once

#include "drivers/field/iecslave/requests.h"
#include "drivers/field/iecslave/station.h"

namespace velmora::iec60870 {

// Empty when no answer is due. A command is acknowledged at once and left in `undecided`: the task may take long
// over it, and the master waits for the link's answer only a first-byte time-out. Its confirmation, once decided
// (ConfirmLater), goes out on a class 2 request.
Bytes AnswerLinkFrame(Station& station, const LineLog& log, IecFieldSizes sizes, ByteView frame,
                      std::vector<CommandCall>& undecided);

// For a device of the station at `address`; takes the station's lock.
void ConfirmLater(Station& station, int address, Bytes confirmation);

}  // namespace velmora::iec60870
