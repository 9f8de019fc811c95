// Counts the node's points and events for the journal, and warns of each event that can never be raised.
// Only a diagnosis: the evaluation decides by its own tests.
#pragma once

#include "core/shm/segment.h"

namespace velmora {

struct Census {
    int points = 0;
    int events = 0;
    int disabledEvents = 0;
};

Census TakeCensus(const TablePointers& tables);

}  // namespace velmora
