// Points, sizes and rectangles in pixels, with y growing downwards.
// A rectangle's right and bottom edges lie outside it.
#pragma once

#include <algorithm>

namespace velmora {

template <class T>
struct BasicPoint {
    T x = 0;
    T y = 0;

    constexpr BasicPoint operator+(BasicPoint other) const { return {x + other.x, y + other.y}; }
    constexpr BasicPoint operator-(BasicPoint other) const { return {x - other.x, y - other.y}; }
    constexpr BasicPoint operator-() const { return {-x, -y}; }
    bool operator==(const BasicPoint&) const = default;
};

template <class T>
struct BasicSize {
    T width = 0;
    T height = 0;
    bool operator==(const BasicSize&) const = default;
};

// What is taken from each side of a rectangle.
struct TInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr TInsets All(int width) { return {width, width, width, width}; }
    constexpr TInsets operator+(const TInsets& other) const {
        return {left + other.left, top + other.top, right + other.right, bottom + other.bottom};
    }
    bool operator==(const TInsets&) const = default;
};

template <class T>
struct BasicRect {
    using Point = BasicPoint<T>;

    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;

    static constexpr BasicRect At(Point corner, BasicSize<T> size) {
        return {corner.x, corner.y, corner.x + size.width, corner.y + size.height};
    }

    constexpr T Width() const { return right - left; }
    constexpr T Height() const { return bottom - top; }
    constexpr BasicSize<T> Size() const { return {Width(), Height()}; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr Point BottomRight() const { return {right, bottom}; }
    constexpr Point Center() const { return {left + Width() / 2, top + Height() / 2}; }
    constexpr bool Empty() const { return right <= left || bottom <= top; }

    constexpr bool Contains(Point point) const {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    constexpr bool Encloses(const BasicRect& other) const {
        return other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom;
    }
    constexpr bool Intersects(const BasicRect& other) const { return !Intersection(other).Empty(); }

    constexpr BasicRect Moved(T dx, T dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    constexpr BasicRect Moved(Point offset) const { return Moved(offset.x, offset.y); }
    // Negative amounts shrink it.
    constexpr BasicRect Inflated(T dx, T dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
    constexpr BasicRect Inflated(T amount) const { return Inflated(amount, amount); }
    constexpr BasicRect Shrunk(const TInsets& by) const {
        return {left + by.left, top + by.top, right - by.right, bottom - by.bottom};
    }
    // A rectangle of that size about the same centre.
    constexpr BasicRect Centered(BasicSize<T> size) const {
        return At({left + (Width() - size.width) / 2, top + (Height() - size.height) / 2}, size);
    }
    constexpr BasicRect Normalized() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    // All zero when the two do not meet.
    constexpr BasicRect Intersection(const BasicRect& other) const {
        const BasicRect common{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                               std::min(bottom, other.bottom)};
        return common.Empty() ? BasicRect{} : common;
    }
    // An empty rectangle adds nothing.
    constexpr BasicRect Union(const BasicRect& other) const {
        if (Empty() || other.Empty()) return Empty() ? other : *this;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }

    bool operator==(const BasicRect&) const = default;
};

using TPoint = BasicPoint<int>;
using TSize = BasicSize<int>;
using TRect = BasicRect<int>;
using TPointF = BasicPoint<float>;
using TSizeF = BasicSize<float>;
using TRectF = BasicRect<float>;

// Bounds are kept within this, so that sums of them cannot overflow whatever a stored text says.
inline constexpr int kCoordinateLimit = 1 << 24;

constexpr TPointF ToFloat(TPoint point) {
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

constexpr TRectF ToFloat(const TRect& rect) {
    return {static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
            static_cast<float>(rect.bottom)};
}

}  // namespace velmora
