// The execution order that the user set, carried by the undo steps of a diagram: a step that deletes or changes
// elements keeps the order as it was, and undoing brings it back, so that the numbers the user gave survive.
#pragma once

#include <cstdint>

#include "desktop/designer/model/designer_undo_data.h"

namespace velmora {

class TFbdContainer;

// The tag of the undo step's extension that holds the order.
inline constexpr std::int32_t kUserOrderTag = 0xE0DA00;

// The names of the executable elements by number, one a line; nothing unless the order is the user's.
void SaveUserOrder(TFbdContainer& diagram, TVelDesignerUndoData& data);
// Numbers the elements named in the step by their place there; the others follow, in their own order.
void RestoreUserOrder(TFbdContainer& diagram, const TVelDesignerUndoData& data);

}  // namespace velmora
