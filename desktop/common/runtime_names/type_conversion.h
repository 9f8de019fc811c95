// Whether a value of one basic type can be given to another, as bindings and actions check before they convert.
#pragma once

namespace velmora {

// Over the codes 1..8 of the basic types, 8 being text: 2 converts without loss, 1 with loss, 0 not at all.
int GetTypeConversionKind(int from, int to);

}  // namespace velmora
