// What the editors of design surfaces share around their designer: the layout commands by number, and scrolling the
// box that shows the surface so that elements come into view.
#pragma once

#include <vector>

#include "desktop/designer/editor/designer.h"

namespace velmora {

class TControl;
class TScrollBox;

// The layout commands, numbered as the editors' layout actions number them: 1 to 6 align (left, right, horizontal
// centres, top, bottom, vertical centres), 7 to 9 the same height, width and size, 10 size to grid, 11 align to grid,
// 12 switch snapping, 13 and 14 bring to front and send to back, 15 and 16 space equally across and down.
void ExecuteLayoutCommand(TVelDesigner& designer, int command);

// Scrolls the box that shows the designer's surface by the least that brings the union of the elements' controls into
// view, the top left edges first.
void ScrollIntoView(TVelDesigner& designer, TScrollBox& box, const std::vector<TComponent*>& list);

// Gives the box the range, and the surface in it the size of the range or of the box's client area if that is larger,
// at the place the box's scroll position gives it. A surface laid at the origin of a scrolled box is hit where it is
// not drawn, and the bars no longer tell where it is.
void FitSurfaceToRange(TScrollBox& box, TControl& surface, TSize range);

}  // namespace velmora
