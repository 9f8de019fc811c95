// A tree in the binary form of the component stream: the signature "TPF0", then each object as its flags, class name
// and name, its properties and its children, every value behind a byte that gives its kind. Exported schemes carry
// their tree in this form.
#pragma once

#include <string>

#include "platform/components/text/nodes.h"

namespace velmora {

// Throws EPropertyError for a value that its kind cannot hold, such as a name longer than 255 characters.
std::string ObjectToBinary(const TObjectNode& root);

}  // namespace velmora
