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

// Texts inside a box: their margin from the side of their rectangle, in units; the small type names at this part
// of the box's font height; a compact call's result type name from the body's left and right edges, and the least
// room between it and the caption.
inline constexpr int kTextInsetX = 5;
inline constexpr double kTypeNameHeight = 0.6;
inline constexpr int kResultTypeLeft = 4;
inline constexpr int kResultTypeRight = 2;
inline constexpr int kResultTypeGap = 3;

// Registers the drag outlines of the element classes. Once is enough; more does no harm.
void InstallFbdPainting();

}  // namespace velmora
