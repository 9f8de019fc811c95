#include "desktop/designer/graphics/image_rotation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace velmora {
namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kFineFraction = 1e-9;
constexpr double kFull = 360;
constexpr double kQuarter = 90;

double Reduced(double angle) {
    return angle >= kFull ? angle - kFull * std::trunc(angle / kFull) : angle;
}

// The area of a convex polygon clipped to the unit square at (x, y), by Sutherland and Hodgman.
double OverlapArea(const std::array<TPointF, 4>& quad, int x, int y) {
    std::vector<std::pair<double, double>> polygon;
    for (const TPointF& p : quad) polygon.emplace_back(p.x, p.y);
    const auto clip = [&](auto inside, auto cut) {
        std::vector<std::pair<double, double>> kept;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const auto& a = polygon[i];
            const auto& b = polygon[(i + 1) % polygon.size()];
            const bool aIn = inside(a);
            const bool bIn = inside(b);
            if (aIn) kept.push_back(a);
            if (aIn != bIn) kept.push_back(cut(a, b));
        }
        polygon = std::move(kept);
    };
    const auto atX = [](double edge) {
        return [edge](auto a, auto b) {
            const double t = (edge - a.first) / (b.first - a.first);
            return std::pair{edge, a.second + t * (b.second - a.second)};
        };
    };
    const auto atY = [](double edge) {
        return [edge](auto a, auto b) {
            const double t = (edge - a.second) / (b.second - a.second);
            return std::pair{a.first + t * (b.first - a.first), edge};
        };
    };
    clip([x](auto p) { return p.first >= x; }, atX(x));
    clip([x](auto p) { return p.first <= x + 1; }, atX(x + 1));
    clip([y](auto p) { return p.second >= y; }, atY(y));
    clip([y](auto p) { return p.second <= y + 1; }, atY(y + 1));
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const auto& a = polygon[i];
        const auto& b = polygon[(i + 1) % polygon.size()];
        twice += a.first * b.second - b.first * a.second;
    }
    return std::fabs(twice) / 2;
}

TPointF TurnedAbout(TPointF centre, TPointF point, double angle) {
    const double distance = std::hypot(point.x - centre.x, point.y - centre.y);
    const double bearing = Reduced(PointBearing(distance, centre.y, centre.x, point.y, point.x) + angle);
    const TPointF offset = BearingToOffset(distance, bearing);
    return {centre.x + offset.x, centre.y + offset.y};
}

void QuarterTurn(const TBitmap& source, TBitmap& destination, int quarters) {
    const int w = source.Width();
    const int h = source.Height();
    if (quarters == 0 || quarters == 4) return;
    destination = quarters == 2 ? TBitmap{w, h} : TBitmap{h, w};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const TPixel pixel = source.Pixel(x, y);
            if (quarters == 1) destination.SetPixel(h - 1 - y, x, pixel);
            if (quarters == 2) destination.SetPixel(w - 1 - x, h - 1 - y, pixel);
            if (quarters == 3) destination.SetPixel(y, w - 1 - x, pixel);
        }
    }
}

}  // namespace

double PointBearing(double distance, double centreY, double centreX, double pointY, double pointX) {
    if (distance == 0) return 0;
    // Rounding can put the quotient a hair beyond 1.
    const double f = std::clamp((pointX - centreX) / distance, -1.0, 1.0);
    const double b = std::asin(f) / kDegree;
    if (pointY - centreY >= 0) return 180 - b;
    return pointX - centreX >= 0 ? b : b + kFull;
}

TPointF BearingToOffset(double distance, double bearing) {
    return {static_cast<float>(distance * std::sin(bearing * kDegree)),
            static_cast<float>(-distance * std::cos(bearing * kDegree))};
}

int RoundAwayFine(double value) {
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    if (fraction <= kFineFraction) return static_cast<int>(whole);
    return static_cast<int>(whole) + (value >= 0 ? 1 : -1);
}

int RoundHalfUp(double value) {
    const double whole = std::trunc(value);
    constexpr double kTenths = 10;
    constexpr double kHalf = 5;
    return static_cast<int>(whole) + (std::trunc((value - whole) * kTenths) >= kHalf ? 1 : 0);
}

void RotateBitmap(const TBitmap& source, TBitmap& destination, TPoint centre, TColor background, bool counterClockwise,
                  double angle) {
    const TRgb back = ColorToRGB(background);
    angle = Reduced(angle);
    if (counterClockwise) angle = kFull - angle;
    const int quarters = static_cast<int>(std::trunc(angle / kQuarter));
    if (angle == quarters * kQuarter) return QuarterTurn(source, destination, quarters);

    const auto w = static_cast<float>(source.Width());
    const auto h = static_cast<float>(source.Height());
    const TPointF c = ToFloat(centre);
    const std::array<TPointF, 4> corners = {TurnedAbout(c, {0, 0}, angle), TurnedAbout(c, {w, 0}, angle),
                                            TurnedAbout(c, {w, h}, angle), TurnedAbout(c, {0, h}, angle)};
    // Which turned corner is the top, left, right and bottom moves on by one each quarter.
    const auto corner = [&](int index) { return corners[(index + quarters) % 4]; };
    const int top = RoundAwayFine(corner(0).y);
    const int left = RoundAwayFine(corner(3).x);
    const int right = RoundAwayFine(corner(1).x);
    const int bottom = RoundAwayFine(corner(2).y);
    destination = TBitmap{std::abs(right - left), std::abs(bottom - top), background};
    if (destination.Empty()) return;

    const double inverse = kFull - angle;
    const double cosine = std::cos(inverse * kDegree);
    const double sine = std::sin(inverse * kDegree);
    const auto cornerOffset = [&](double dx, double dy) {
        return TPointF{static_cast<float>(dx * cosine - dy * sine), static_cast<float>(dx * sine + dy * cosine)};
    };
    const std::array<TPointF, 4> shape = {cornerOffset(-0.5, -0.5), cornerOffset(0.5, -0.5), cornerOffset(0.5, 0.5),
                                          cornerOffset(-0.5, 0.5)};
    for (int j = 0; j < destination.Height(); ++j) {
        for (int i = 0; i < destination.Width(); ++i) {
            const TPointF s = TurnedAbout(c, {left + i + 0.5f, top + j + 0.5f}, inverse);
            if (s.x <= -1 || s.y <= -1 || s.x >= w + 1 || s.y >= h + 1) continue;
            std::array<TPointF, 4> quad;
            for (int k = 0; k < 4; ++k) quad[k] = {s.x + shape[k].x, s.y + shape[k].y};
            double red = 0, green = 0, blue = 0;
            const int x0 = static_cast<int>(std::floor(s.x - 1)), y0 = static_cast<int>(std::floor(s.y - 1));
            for (int y = y0; y <= y0 + 2; ++y) {
                for (int x = x0; x <= x0 + 2; ++x) {
                    const double weight = OverlapArea(quad, x, y);
                    if (weight <= kFineFraction) continue;
                    const bool inside = source.Rect().Contains({x, y});
                    const TRgb rgb = inside ? PixelToRgb(source.Pixel(x, y)) : back;
                    red += weight * rgb.red;
                    green += weight * rgb.green;
                    blue += weight * rgb.blue;
                }
            }
            const auto channel = [](double sum) {
                return static_cast<std::uint8_t>(std::clamp(RoundHalfUp(sum), 0, 255));
            };
            destination.SetPixel(i, j, ToPixel(TRgb{channel(red), channel(green), channel(blue)}));
        }
    }
}

void GrayscaleBitmap(TBitmap& bitmap) {
    for (TPixel& pixel : bitmap.Pixels()) {
        const TRgb rgb = PixelToRgb(pixel);
        const auto grey = static_cast<std::uint8_t>((rgb.red + rgb.green + rgb.blue) / 3);
        pixel = (pixel & kAlphaMask) | (ToPixel(TRgb{grey, grey, grey}) & ~kAlphaMask);
    }
}

}  // namespace velmora
