// Writes to the journal how full a link queue is: its index, its ring of packets (CPB), its packets with sections of
// their own (SPB) and its image (ALL).
#pragma once

#include <string_view>

#include "core/queues/link_queue.h"

namespace velmora {

void DumpQueue(std::string_view name, LinkQueue& queue);

}  // namespace velmora
