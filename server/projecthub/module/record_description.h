// One changed record as a list of name=value pairs, for the journal and the trace.
#pragma once

#include <string>

#include "platform/data/packets.h"

namespace velmora {

// Of a modified record the changes and the key, of a new one everything, of a deleted one the key.
// With `prefixed`, key fields are marked "[pk]" and the others "[in]".
std::string DescribeDelta(const DeltaRow& row, bool prefixed = false);

}  // namespace velmora
