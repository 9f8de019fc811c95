// A picture in memory: rows of 32-bit pixels, top row first. A plain value that needs no display.
// To draw on one use TBitmapCanvas (canvas.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/components/values/color.h"
#include "platform/controls/geometry.h"

namespace velmora {

// 0xAARRGGBB, the colour already multiplied by the alpha.
using TPixel = std::uint32_t;

inline constexpr TPixel kClearPixel = 0;
inline constexpr TPixel kAlphaMask = 0xFF000000;

constexpr TPixel ToPixel(TRgb rgb) {
    return kAlphaMask | TPixel{rgb.red} << 16 | TPixel{rgb.green} << 8 | rgb.blue;
}

constexpr TRgb PixelToRgb(TPixel pixel) {
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
}

// clNone is the clear pixel, both ways.
TPixel ToPixel(TColor color);
TColor PixelToColor(TPixel pixel);

class TBitmap {
public:
    TBitmap() = default;
    // Empty unless both sides are positive. Throws EInvalidOperation for a size that no picture can have.
    TBitmap(int width, int height, TColor fill = clNone);

    int Width() const { return size_.width; }
    int Height() const { return size_.height; }
    TSize Size() const { return size_; }
    TRect Rect() const { return TRect::At({}, size_); }
    bool Empty() const { return pixels_.empty(); }

    std::span<TPixel> Pixels() { return pixels_; }
    std::span<const TPixel> Pixels() const { return pixels_; }
    // A row outside the picture throws EListError.
    std::span<TPixel> Row(int y);
    std::span<const TPixel> Row(int y) const;

    // Outside the picture every pixel is clear and cannot be set.
    TPixel Pixel(int x, int y) const { return Rect().Contains({x, y}) ? pixels_[Index(x, y)] : kClearPixel; }
    void SetPixel(int x, int y, TPixel pixel) {
        if (Rect().Contains({x, y})) pixels_[Index(x, y)] = pixel;
    }
    TColor ColorAt(int x, int y) const { return PixelToColor(Pixel(x, y)); }

    void Fill(TColor color);
    TBitmap Copy(const TRect& part) const;
    // A copy in which the pixels of that colour are clear. Keep it: making one at every paint is slow.
    TBitmap WithColorKey(TColor key) const;
    // A pale grey copy, for the picture of a disabled command.
    TBitmap Faded() const;
    // A copy mixed half and half with the colour where it is not clear, for the picture of a selected item.
    TBitmap Blended(TColor color) const;

    bool operator==(const TBitmap&) const = default;

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * size_.width + x; }

    TSize size_;
    std::vector<TPixel> pixels_;
};

}  // namespace velmora
