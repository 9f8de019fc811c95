// The records of archive data files: lines of blank-padded text columns, which the archive database reads as an
// external table. No I/O and no clock. A number that names no record of its table gives ID 0 and an empty name.
#pragma once

#include <array>

#include "core/records/link_packet.h"
#include "core/shm/segment.h"

namespace velmora {

using PointArchiveRecord = std::array<char, 220>;
using EventArchiveRecord = std::array<char, 582>;

// `packet` is the header of the packet that carried the record.
PointArchiveRecord FormatArchiveRecord(const TablePointers& tables, int pointNo, const PointRuntime& point,
                                       const LinkPacketHeader& packet);
EventArchiveRecord FormatArchiveRecord(const TablePointers& tables, int eventNo, const EventRuntime& event,
                                       const LinkPacketHeader& packet);

// The place of a point in a file of current values before it has one. The archive skips it for its POINT_ID of 0.
PointArchiveRecord FormatVacantRecord(int pointNo);

}  // namespace velmora
