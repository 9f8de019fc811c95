// How the elements of a diagram are drawn beyond their own Paint: the marks of negated and edge-triggered pins, and
// the outlines that the designer draws while elements are dragged or sized.
#pragma once

#include "platform/controls/graphics/canvas.h"

namespace velmora {

enum class FbdPinMark : int { None = 0, Negation = 1, Rising = 2, Falling = 3 };

// At the pin point (x, y) of an element of that scale, filled white and outlined with the canvas pen. Mirrored
// exchanges none with negation and the two edges.
void DrawPinMark(TCanvas& canvas, int x, int y, bool mirrored, FbdPinMark mark, double scale);
void DrawPinMarkSmooth(TCanvas& canvas, int x, int y, bool mirrored, FbdPinMark mark, double scale);

// Registers the drag outlines of the element classes. Once is enough; more does no harm.
void InstallFbdPainting();

}  // namespace velmora
