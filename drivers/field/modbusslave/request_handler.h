// The Modbus functions as a slave carries them out: checks, exceptions and replies.
// Called by the station with its lock held; each returns the length of the reply, 0 for none.
#pragma once

#include "drivers/field/modbusslave/station.h"

namespace velmora::modbus {

std::size_t HandleRequest(Station& station, const ServedUnit& unit, const Requester& from, ByteView request,
                          ReplyBuffer& reply);

std::size_t RefuseRequest(const LineLog& log, Head head, Exception code, ReplyBuffer& reply);

}  // namespace velmora::modbus
