// The tables whose update is more than a copy. Each function gives false when none of its records has changed.
// Nodes come first, since the others ask which node and which computer of a pair this is.
#pragma once

#include "core/shm/segment.h"
#include "runtime/admin/administrator/retention.h"

namespace velmora {

bool UpdateNodes(const TablePointers& work, const TablePointers& conf);
bool UpdateTasks(const TablePointers& work, const TablePointers& conf);

bool UpdatePoints(const TablePointers& work, const TablePointers& conf, const Retention& retention);
bool UpdateEvents(const TablePointers& work, const TablePointers& conf);
bool UpdateConditions(const TablePointers& work, const TablePointers& conf);

bool UpdatePrograms(const TablePointers& work, const TablePointers& conf);
bool UpdateSchemes(const TablePointers& work, const TablePointers& conf);
bool UpdateMedia(const TablePointers& work, const TablePointers& conf);

inline char ComputerLetter(const SegmentHeader& header) {
    return header.nodeCpu != 0 ? 'A' : 'B';
}

}  // namespace velmora
