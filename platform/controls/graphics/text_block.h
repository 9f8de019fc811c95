// Unrotated text in a rectangle: aligned, split into lines, wrapped or cut short with an ellipsis.
// Captions of controls and cells of grids are drawn with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/graphics/text_metrics.h"

namespace velmora {

class TCanvas;

struct TTextFormat {
    TAlignment alignment = TAlignment::taLeftJustify;
    TTextLayout layout = TTextLayout::tlTop;
    bool multiLine = false;  // line breaks start lines
    bool wordWrap = false;   // so do blanks where a line is full
    bool endEllipsis = false;
    bool accelerator = false;  // "&" underlines the next character, and "&&" is one "&"
};

void DrawText(TCanvas& canvas, const TRect& rect, std::string_view text, const TTextFormat& format = {});
// `width` matters only for wrapping.
TSize MeasureText(const TFontData& font, std::string_view text, const TTextFormat& format = {}, int width = 0);

// The caption without the marks of its accelerator.
std::string StripAccelerator(std::string_view caption);
// Ignores letter case.
bool IsAccelerator(char character, std::string_view caption);

}  // namespace velmora
