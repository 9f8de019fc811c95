// Looking into the tables of the work segment by numbers that come from a configuration, a queue or a peer.
// Slot 0 of every table is reserved, so 0 names no record.
#pragma once

#include <span>

#include "core/records/segment_header.h"

namespace velmora {

// Null when the number lies outside 1..capacity-1.
template <class Record>
Record* RecordAt(std::span<Record> table, int number) {
    return number > 0 && number < std::ssize(table) ? &table[number] : nullptr;
}

// A point or an event without a node belongs to every node.
inline bool IsOwnNode(const SegmentHeader& segment, int nodeNo) {
    return nodeNo == 0 || nodeNo == segment.nodeNo;
}

}  // namespace velmora
