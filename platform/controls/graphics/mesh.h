// Triangles whose colours blend from corner to corner, drawn by TCanvas::GradientFill.
// A mesh keeps the picture of its last drawing, so keep the mesh while its shape and colours stay.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/controls/graphics/bitmap.h"

namespace velmora {

struct TMeshVertex {
    int x = 0;
    int y = 0;
    TColor color = clBlack;
    bool operator==(const TMeshVertex&) const = default;
};

using TMeshTriangle = std::array<int, 3>;  // indexes of vertices

class TMesh {
public:
    TMesh() = default;
    // An index outside the vertices throws EListError.
    TMesh(std::vector<TMeshVertex> vertices, std::vector<TMeshTriangle> triangles);

    const std::vector<TMeshVertex>& Vertices() const { return vertices_; }
    const std::vector<TMeshTriangle>& Triangles() const { return triangles_; }
    bool Empty() const { return triangles_.empty() || bounds_.Empty(); }
    const TRect& Bounds() const { return bounds_; }

    // A part of the bounds at `scale` pixels a unit; clear outside the triangles.
    TBitmap Rasterize(const TRect& part, double scale) const;
    // All the bounds at scale 1, made once.
    const TBitmap& Picture() const;

private:
    std::vector<TMeshVertex> vertices_;
    std::vector<TMeshTriangle> triangles_;
    TRect bounds_;
    mutable std::optional<TBitmap> picture_;
};

}  // namespace velmora
