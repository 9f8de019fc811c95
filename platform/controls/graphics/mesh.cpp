#include "platform/controls/graphics/mesh.h"

#include <cmath>

#include "platform/base/exception.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

// Vertices lie on the corners of pixels, and a pixel is sampled at its centre.
constexpr double kPixelCentre = 0.5;
// A pixel on an edge that two triangles share must not be lost to rounding.
constexpr double kEdgeTolerance = -1e-9;

struct Corner {
    double x = 0;
    double y = 0;
    TRgb color;
};

double SignedArea(const Corner& a, const Corner& b, double x, double y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

TRect PixelsAround(const Corner& a, const Corner& b, const Corner& c) {
    const auto [left, right] = std::minmax({a.x, b.x, c.x});
    const auto [top, bottom] = std::minmax({a.y, b.y, c.y});
    return {TruncateClamped<int>(left), TruncateClamped<int>(top), TruncateClamped<int>(right + 1),
            TruncateClamped<int>(bottom + 1)};
}

void FillTriangle(TBitmap& bitmap, const Corner& a, const Corner& b, const Corner& c) {
    const double area = SignedArea(a, b, c.x, c.y);
    if (area == 0) return;
    const TRect box = PixelsAround(a, b, c).Intersection(bitmap.Rect());
    for (int y = box.top; y < box.bottom; ++y) {
        const std::span<TPixel> row = bitmap.Row(y);
        for (int x = box.left; x < box.right; ++x) {
            const double ofA = SignedArea(b, c, x + kPixelCentre, y + kPixelCentre) / area;
            const double ofB = SignedArea(c, a, x + kPixelCentre, y + kPixelCentre) / area;
            const double ofC = 1 - ofA - ofB;
            if (std::min({ofA, ofB, ofC}) < kEdgeTolerance) continue;
            const auto blend = [&](std::uint8_t TRgb::*channel) {
                const double value = ofA * a.color.*channel + ofB * b.color.*channel + ofC * c.color.*channel;
                return static_cast<std::uint8_t>(value + 0.5);
            };
            row[x] = ToPixel(TRgb{blend(&TRgb::red), blend(&TRgb::green), blend(&TRgb::blue)});
        }
    }
}

}  // namespace

TMesh::TMesh(std::vector<TMeshVertex> vertices, std::vector<TMeshTriangle> triangles)
    : vertices_{std::move(vertices)}, triangles_{std::move(triangles)} {
    for (const TMeshTriangle& triangle : triangles_) {
        for (const int index : triangle) CheckIndex(index, static_cast<int>(vertices_.size()));
    }
    if (vertices_.empty()) return;
    const auto [left, right] = std::ranges::minmax(vertices_, {}, &TMeshVertex::x);
    const auto [top, bottom] = std::ranges::minmax(vertices_, {}, &TMeshVertex::y);
    bounds_ = {left.x, top.y, right.x, bottom.y};
}

TBitmap TMesh::Rasterize(const TRect& part, double scale) const {
    TBitmap bitmap{RoundClamped<int>(part.Width() * scale), RoundClamped<int>(part.Height() * scale)};
    if (bitmap.Empty()) return bitmap;
    const auto corner = [&](int index) {
        const TMeshVertex& vertex = vertices_[index];
        return Corner{(1.0 * vertex.x - part.left) * bitmap.Width() / part.Width(),
                      (1.0 * vertex.y - part.top) * bitmap.Height() / part.Height(), ColorToRGB(vertex.color)};
    };
    for (const auto& [a, b, c] : triangles_) FillTriangle(bitmap, corner(a), corner(b), corner(c));
    return bitmap;
}

const TBitmap& TMesh::Picture() const {
    if (!picture_) picture_ = Rasterize(bounds_, 1);
    return *picture_;
}

}  // namespace velmora
