// A tree to its stored text. Checksums of the text are stored, so the same tree must always give the same bytes.
#pragma once

#include <string>

#include "platform/components/text/nodes.h"

namespace velmora {

std::string PrintObjectText(const TObjectNode& node);

}  // namespace velmora
