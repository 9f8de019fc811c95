// Pictures of a tool bar's strip drawn pixel by pixel, so that the strip needs no display: boxes, frames and lines
// inside one square picture of the strip.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "platform/controls/graphics/bitmap.h"

namespace velmora {

class GlyphStrip {
public:
    GlyphStrip(TBitmap& strip, int side) : strip_{strip}, side_{side} {}

    void Box(int picture, int x0, int y0, int x1, int y1, TColor color) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) strip_.SetPixel(picture * side_ + x, y, ToPixel(color));
        }
    }

    void Frame(int picture, int x0, int y0, int x1, int y1, TColor color) {
        Box(picture, x0, y0, x1, y0, color);
        Box(picture, x0, y1, x1, y1, color);
        Box(picture, x0, y0, x0, y1, color);
        Box(picture, x1, y0, x1, y1, color);
    }

    void Line(int picture, int x0, int y0, int x1, int y1, TColor color) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const int x = x0 + (steps == 0 ? 0 : (x1 - x0) * i / steps);
            const int y = y0 + (steps == 0 ? 0 : (y1 - y0) * i / steps);
            Box(picture, x, y, x, y, color);
        }
    }

    // In a picture of 16 pixels: a triangle pointing left or right, with a bar at its point for a jump to the end.
    void Arrow(int picture, bool left, bool toEnd, TColor color) {
        for (int i = 0; i < 5; ++i) {
            const int x = left ? 5 + i : 10 - i;
            Box(picture, x, 8 - i, x, 7 + i, color);
        }
        if (toEnd) Box(picture, left ? 3 : 12, 3, left ? 4 : 13, 12, color);
    }

private:
    TBitmap& strip_;
    int side_;
};

}  // namespace velmora
