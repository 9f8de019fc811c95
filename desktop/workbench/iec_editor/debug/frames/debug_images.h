// The pictures of the debugger's panels: the variables and points of the watch grids, and the enabled and disabled
// breakpoints of the breakpoint list.
#pragma once

#include "platform/controls/graphics/image_list.h"

namespace velmora {

// 0 a variable; from 1 on the points, in the order that PointImageIndex gives them.
void LoadWatchImages(TImageList& images);
// 0 an enabled, 1 a disabled breakpoint.
void LoadBreakpointImages(TImageList& images);

}  // namespace velmora
