#include "platform/controls/graphics/bitmap.h"

#include "platform/base/exception.h"

namespace velmora {
namespace {

constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;
constexpr int kAlphaShift = 24;

TPixel Fade(TPixel pixel) {
    constexpr unsigned kFadeDivisor = 3;
    constexpr TPixel kEveryChannel = 0x010101;
    const TRgb rgb = PixelToRgb(pixel);
    const unsigned grey = (rgb.red + rgb.green + rgb.blue) / 3U;
    return (pixel >> kAlphaShift) / kFadeDivisor << kAlphaShift | grey / kFadeDivisor * kEveryChannel;
}

}  // namespace

TPixel ToPixel(TColor color) {
    return color == clNone ? kClearPixel : ToPixel(ColorToRGB(color));
}

TColor PixelToColor(TPixel pixel) {
    const TRgb rgb = PixelToRgb(pixel);
    return pixel == kClearPixel ? clNone : RgbColor(rgb.red, rgb.green, rgb.blue);
}

TBitmap::TBitmap(int width, int height, TColor fill) {
    if (width <= 0 || height <= 0) return;
    const std::int64_t count = std::int64_t{width} * height;
    if (count > kMaxPixels) throw EInvalidOperation{"Bitmap is too large"};
    size_ = {width, height};
    pixels_.assign(count, ToPixel(fill));
}

std::span<TPixel> TBitmap::Row(int y) {
    CheckIndex(y, Height());
    return Pixels().subspan(Index(0, y), Width());
}

std::span<const TPixel> TBitmap::Row(int y) const {
    CheckIndex(y, Height());
    return Pixels().subspan(Index(0, y), Width());
}

void TBitmap::Fill(TColor color) {
    std::ranges::fill(pixels_, ToPixel(color));
}

TBitmap TBitmap::Copy(const TRect& part) const {
    TBitmap copy{part.Width(), part.Height()};
    const TRect common = part.Intersection(Rect());
    for (int y = common.top; y < common.bottom; ++y) {
        std::ranges::copy(Row(y).subspan(common.left, common.Width()),
                          copy.Row(y - part.top).begin() + (common.left - part.left));
    }
    return copy;
}

TBitmap TBitmap::WithColorKey(TColor key) const {
    TBitmap keyed = *this;
    std::ranges::replace(keyed.pixels_, ToPixel(key), kClearPixel);
    return keyed;
}

TBitmap TBitmap::Blended(TColor color) const {
    const TRgb with = ColorToRGB(color);
    TBitmap blended = *this;
    std::ranges::transform(pixels_, blended.pixels_.begin(), [with](TPixel pixel) {
        const unsigned alpha = pixel >> kAlphaShift;
        const TRgb own = PixelToRgb(pixel);
        // Both halves stay multiplied by the pixel's alpha.
        const auto mix = [alpha](unsigned mine, unsigned other) { return (mine + other * alpha / 255U) / 2U; };
        return TPixel{alpha} << kAlphaShift | TPixel{mix(own.red, with.red)} << 16 |
               TPixel{mix(own.green, with.green)} << 8 | TPixel{mix(own.blue, with.blue)};
    });
    return blended;
}

TBitmap TBitmap::Faded() const {
    TBitmap faded = *this;
    std::ranges::transform(pixels_, faded.pixels_.begin(), Fade);
    return faded;
}

}  // namespace velmora
