// The secondary link layer of IEC 60870-5-101: from a frame of the master to the frame that answers it.
// It does no I/O, and takes the station's lock itself.
#pragma once

#include "drivers/field/iecslave/station.h"

namespace velmora::iec60870 {

// Empty when no answer is due.
Bytes AnswerLinkFrame(Station& station, const LineLog& log, IecFieldSizes sizes, ByteView frame);

}  // namespace velmora::iec60870
