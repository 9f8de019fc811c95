// The buttons of the inspector's and the tree editors' cells, drawn on any canvas: a drop-down arrow and an ellipsis,
// classic or themed, and the measures that size a cell's text. Rectangles are the buttons' client rectangles.
#pragma once

#include "platform/components/values/color.h"
#include "platform/components/values/font.h"
#include "platform/controls/geometry.h"

namespace velmora {

class TCanvas;

void DrawComboButtonClassic(TCanvas& canvas, const TRect& rect, bool pressed);
// Themed when themes are on: pressed before hot before normal.
void DrawComboButton(TCanvas& canvas, const TRect& rect, bool pressed, bool hot);
void DrawEllipsisButtonClassic(TCanvas& canvas, const TRect& rect, bool pressed);
void DrawEllipsisButton(TCanvas& canvas, const TRect& rect, bool pressed, bool hot);
// The text height of the font on the screen.
int GetFontLineHeight(const TFontData& font);
// Room for that many digits: the digit width times the count, and four pixels more.
int GetCharsWidth(const TFontData& font, int count);

}  // namespace velmora
