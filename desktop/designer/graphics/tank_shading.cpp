#include "desktop/designer/graphics/tank_shading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/graphics/mimic_graphics.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

constexpr int kTableReach = 1131;
constexpr float kStepsPerRadian = 360;
constexpr double kDegrees = 57.29577951308232;
constexpr float kHalfPi = 1.5707964f;
constexpr int kSteepest = 89;
constexpr int kShadeSpan = 200;

const std::vector<TSinCos>& SinCosTable() {
    static const std::vector<TSinCos> table = [] {
        std::vector<TSinCos> entries(2 * kTableReach + 1);
        for (int k = -kTableReach; k <= kTableReach; ++k) {
            const float angle = static_cast<float>(k) / kStepsPerRadian;
            entries[k + kTableReach] = {std::sin(angle), std::cos(angle)};
        }
        return entries;
    }();
    return table;
}

float Sin(double radians) {
    return SinCosOf(radians).sine;
}

float Cos(double radians) {
    return SinCosOf(radians).cosine;
}

TPixel Shaded(TRgb rgb, float shade, int (*round)(double)) {
    const auto channel = [&](std::uint8_t value) {
        return static_cast<TPixel>(std::clamp(round(static_cast<double>(value) * shade), 0, 255));
    };
    return kAlphaMask | channel(rgb.blue) | channel(rgb.green) << 8 | channel(rgb.red) << 16;
}

int Nearest(double value) {
    return static_cast<int>(std::nearbyint(value));
}

TPixel Mid(TPixel a, TPixel b) {
    const TColor mid = MidColor(TColor{static_cast<std::int32_t>(a & 0xFFFFFF)},
                                TColor{static_cast<std::int32_t>(b & 0xFFFFFF)}, false);
    return kAlphaMask | static_cast<TPixel>(mid);
}

int ShadeIndex(double fraction) {
    return std::clamp(RoundOutward(fraction * kShadeSpan), 0, kShadeSpan);
}

struct ContourPoint {
    TPointF point;
    TPixel color = 0;
};

struct Contours {
    ContourPoint nearStart, farStart, nearEnd, farEnd;
};

// Straight contours of a cylinder: the near edge from first to last, the far edge back.
void StoreStraight(const Contours& c, ShadingBufferRec* first, ShadingBufferRec* second) {
    if (first == nullptr || second == nullptr) return;
    first->startPoint = c.nearStart.point;
    first->endPoint = c.nearEnd.point;
    first->color = Mid(c.nearStart.color, c.nearEnd.color);
    second->startPoint = c.farEnd.point;
    second->endPoint = c.farStart.point;
    second->color = Mid(c.farEnd.color, c.farStart.color);
}

// The pixels of a section by (along, across): along x for a horizontal tank, along y for a vertical one.
struct Axes {
    TTankImageBuf& buffer;
    bool horizontal;

    TPoint At(int along, int across) const { return horizontal ? TPoint{along, across} : TPoint{across, along}; }
    void Put(int along, int across, TPixel pixel) const {
        const TPoint at = At(along, across);
        buffer.SetPixel(at.x, at.y, pixel);
    }
    TPixel Get(int along, int across) const {
        const TPoint at = At(along, across);
        return buffer.GetPixel(at.x, at.y);
    }
};

void RenderCylinder(const TGradients& gradients, const TankSectionPaintRec& s, ShadingBufferRec* first,
                    ShadingBufferRec* second) {
    TTankImageBuf buffer{s.bits, s.height, s.width};
    const bool horizontal = s.orient == TOrient::oHorz;
    const Axes axes{buffer, horizontal};
    const TRgb rgb = ColorToRGB(s.color);
    const int axis = horizontal ? s.height / 2 : s.width / 2;
    const int start = horizontal ? s.rect.left : s.rect.top;
    const auto off = horizontal ? Nearest : RoundOutward;
    std::array<float, TGradients::kShadeSide> shades{};
    for (int k = 0; k < TGradients::kShadeSide; ++k) {
        const int offset = k - TGradients::kShadeMiddle;
        shades[k] =
            horizontal ? gradients.HorzSectionShade(s.slope, offset) : gradients.VertSectionShade(offset, s.slope);
    }
    Contours contours;
    ContourPoint nearPoint, farPoint;
    int previous = -1;
    const int count = static_cast<int>(s.profile.size());
    for (int i = 0; i < count; ++i) {
        const int along = start + i;
        const int d = RoundOutward(s.profile[i]);
        if (d == previous) {
            const int limit = horizontal ? buffer.Width() : buffer.Height();
            if (along > 0 && along < limit) {
                horizontal ? buffer.CopyColumn(along, along - 1) : buffer.CopyRow(along, along - 1);
            }
            nearPoint.point = ToFloat(
                axes.At(along, horizontal ? static_cast<int>(nearPoint.point.y) : static_cast<int>(nearPoint.point.x)));
            farPoint.point = ToFloat(
                axes.At(along, horizontal ? static_cast<int>(farPoint.point.y) : static_cast<int>(farPoint.point.x)));
        } else {
            const int k = (axis - d) * 2;
            axes.Put(along, axis, Shaded(rgb, shades[TGradients::kShadeMiddle], RoundOutward));
            if (axis - 1 < d) {
                nearPoint = farPoint = {ToFloat(axes.At(along, axis)), axes.Get(along, axis)};
            } else {
                for (int y = axis - 1, mirrored = axis + 1; y >= d; --y, ++mirrored) {
                    axes.Put(along, y, Shaded(rgb, shades[ShadeIndex(static_cast<double>(y - d) / k)], off));
                    axes.Put(along, mirrored,
                             Shaded(rgb, shades[ShadeIndex(static_cast<double>(mirrored - d) / k)], off));
                    if (y != d) continue;
                    nearPoint = {ToFloat(axes.At(along, y)), axes.Get(along, y)};
                    farPoint = {ToFloat(axes.At(along, mirrored)), axes.Get(along, mirrored)};
                }
            }
            previous = d;
        }
        if (i == 0) contours.nearStart = nearPoint, contours.farStart = farPoint;
        if (i == count - 1) contours.nearEnd = nearPoint, contours.farEnd = farPoint;
    }
    StoreStraight(contours, first, second);
}

void RenderSphere(const TGradients& gradients, const TankSectionPaintRec& s, ShadingBufferRec* first,
                  ShadingBufferRec* second) {
    const int size = RoundOutward(2 * s.radius);
    if (size == 0) return;  // no sphere to shade
    TTankImageBuf buffer{s.bits, s.height, s.width};
    const bool horizontal = s.orient == TOrient::oHorz;
    const Axes axes{buffer, horizontal};
    const TRgb rgb = ColorToRGB(s.color);
    const int axis = horizontal ? s.height / 2 : s.width / 2;
    const int start = horizontal ? s.rect.left : s.rect.top;
    // Where the sphere's box begins along the tank and across it.
    const int alongOrigin = horizontal ? RoundOutward(s.centreX - s.radius) : RoundOutward(s.centreY - s.radius);
    const int acrossOrigin = horizontal ? RoundOutward(s.centreY - s.radius) : RoundOutward(axis - s.radius);
    const auto round = horizontal ? Nearest : RoundOutward;
    const auto shadeAt = [&](int alongIndex, int acrossIndex) {
        const int t = alongIndex - TGradients::kShadeMiddle;
        const int u = acrossIndex - TGradients::kShadeMiddle;
        return horizontal ? gradients.SphereShade(t, u) : gradients.SphereShade(u, t);
    };
    const int count = static_cast<int>(s.profile.size());
    const bool both = first != nullptr && second != nullptr;
    if (both) {
        *first = CreateShadingBuffer(ShadingBufferRec::Kind::Stepped, count);
        *second = CreateShadingBuffer(ShadingBufferRec::Kind::Stepped, count);
    }
    for (int i = 0; i < count; ++i) {
        const int along = start + i;
        const int t = ShadeIndex(static_cast<double>(along - alongOrigin) / size);
        const int d = RoundOutward(s.profile[i]);
        axes.Put(along, axis, Shaded(rgb, shadeAt(t, TGradients::kShadeMiddle), round));
        int nearAcross = axis;
        int farAcross = axis;
        if (axis - 1 >= d) {
            for (int y = axis - 1, mirrored = axis + 1; y >= d; --y, ++mirrored) {
                axes.Put(along, y,
                         Shaded(rgb, shadeAt(t, ShadeIndex(static_cast<double>(y - acrossOrigin) / size)), round));
                axes.Put(
                    along, mirrored,
                    Shaded(rgb, shadeAt(t, ShadeIndex(static_cast<double>(mirrored - acrossOrigin) / size)), round));
                if (y == d) nearAcross = y, farAcross = mirrored;
            }
        }
        if (!both) continue;
        first->positions[i] = static_cast<float>(nearAcross);
        first->colors[i] = axes.Get(along, nearAcross);
        second->positions[i] = static_cast<float>(farAcross);
        second->colors[i] = axes.Get(along, farAcross);
        if (i == 0)
            first->startPoint = ToFloat(axes.At(along, nearAcross)),
            second->endPoint = ToFloat(axes.At(along, farAcross));
        if (i == count - 1)
            first->endPoint = ToFloat(axes.At(along, nearAcross)),
            second->startPoint = ToFloat(axes.At(along, farAcross));
    }
    if (both && horizontal) {
        for (ShadingBufferRec* contour : {first, second}) {
            for (int i = 0; i + 1 < count; ++i) contour->colors[i] = Mid(contour->colors[i], contour->colors[i + 1]);
        }
    }
}

}  // namespace

const TSinCos& SinCosOf(double radians) {
    const int index =
        std::clamp(static_cast<int>(std::nearbyint(radians * kStepsPerRadian)), -kTableReach, kTableReach);
    return SinCosTable()[index + kTableReach];
}

TGradients::TGradients()
    : sphereNormals_(kNormalSide * kNormalSide),
      vertNormals_(kNormalSide * kNormalSide),
      horzNormals_(kNormalSide * kNormalSide),
      sphereShade_(kShadeSide * kShadeSide),
      vertShade_(kShadeSide * kShadeSide),
      horzShade_(kShadeSide * kShadeSide) {
    SetupLight();
    BuildNormals();
    FillAmbient();
}

void TGradients::SetupLight() {
    const double x = lightX, y = lightY, z = lightZ;
    lightDistance = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    double elevation = 0;
    double azimuth = 0;
    if (x != 0) {
        elevation = std::atan(std::sqrt(x * x + y * y) / z) * (x > 0 ? 1 : -1);
        azimuth = y == 0 ? std::numbers::pi / 2 : std::atan(y / x) + std::numbers::pi / 2;
    } else if (y > 0) {
        elevation = std::atan(y / z);
        azimuth = std::numbers::pi;
    } else if (y < 0) {
        elevation = -std::atan(y / z);
    }
    lightElevation = static_cast<float>(elevation * kDegrees);
    lightAzimuth = static_cast<float>(azimuth * kDegrees);
}

void TGradients::BuildNormals() {
    constexpr float kHundred = 100;
    const auto lengthOf = [](Normal& n) { n.length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z); };
    for (int i = 0; i < kNormalSide; ++i) {
        for (int j = 0; j < kNormalSide; ++j) {
            // A position i across a section whose slope is j degrees, and the same with the axes exchanged.
            Normal& horz = horzNormals_[i * kNormalSide + j];
            Normal& vert = vertNormals_[j * kNormalSide + i];
            if (j <= kSteepest) {
                const TSinCos& slope = SinCosOf(j * std::numbers::pi / 180);
                const float z = kHundred * Sin(std::acos(std::clamp(i / 100.0, -1.0, 1.0)));
                horz = {static_cast<float>(i), kHundred * slope.sine / slope.cosine, z, 0};
                vert = {kHundred * slope.sine / slope.cosine, static_cast<float>(i), z, 0};
                lengthOf(horz);
                lengthOf(vert);
            } else {
                horz = vert = Normal{};
            }
        }
    }
    for (int i = 0; i < kNormalSide; ++i) {
        for (int j = 0; j < kNormalSide; ++j) {
            const float phi = j > 0 ? std::atan(static_cast<float>(i) / static_cast<float>(j)) : kHalfPi;
            const float quotient = j == 0 ? static_cast<float>(i) / kHundred
                                          : std::min(1.0f, static_cast<float>(j) / (std::cos(phi) * kHundred));
            const float theta = std::asin(std::clamp(quotient, -1.0f, 1.0f));
            const float c = kHundred * Sin(theta);
            Normal& n = sphereNormals_[j * kNormalSide + i];
            n = {c * Cos(phi), c * Sin(phi), kHundred * Cos(theta), 0};
            lengthOf(n);
        }
    }
}

void TGradients::FillAmbient() {
    const float value = intensity * ambient;
    for (ShadeTable* table : {&sphereShade_, &vertShade_, &horzShade_}) std::fill(table->begin(), table->end(), value);
}

float TGradients::Shade(const ShadeTable& table, int row, int column) {
    const int r = std::clamp(row + kShadeMiddle, 0, kShadeSide - 1);
    const int c = std::clamp(column + kShadeMiddle, 0, kShadeSide - 1);
    return table[r * kShadeSide + c];
}

void TGradients::ShadeFrom(const NormalTable& normals, ShadeTable& shades) {
    const double e = lightElevation / kDegrees;
    const double a = lightAzimuth / kDegrees;
    const double r = lightDistance;
    const double lx = r * Sin(e) * Cos(a), ly = r * Sin(e) * Sin(a), lz = r * Cos(e);
    const float g = intensity * ambient;
    const float h = intensity * diffuse;
    constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int row = 0; row < kNormalSide; ++row) {
        for (int column = 0; column < kNormalSide; ++column) {
            const Normal& n = normals[row * kNormalSide + column];
            if (n.z < 0 || n.length == 0) continue;
            for (const auto& sign : kSigns) {
                const double px = sign[0] * n.x, py = sign[1] * n.y, pz = n.z;
                const double dx = lx - px, dy = ly - py, dz = lz - pz;
                const double d = (px * dx + py * dy + pz * dz) / (std::sqrt(dx * dx + dy * dy + dz * dz) * n.length);
                if (d < 0) continue;
                // Shade rows follow y and columns x: a record's column gives its y and its row its x.
                const int shadeRow = sign[1] * column;
                const int shadeColumn = sign[0] * row;
                shades[(kShadeMiddle + shadeRow) * kShadeSide + kShadeMiddle + shadeColumn] =
                    g + h * static_cast<float>(d);
            }
        }
    }
}

void TGradients::Update() {
    ShadeFrom(horzNormals_, horzShade_);
    ShadeFrom(vertNormals_, vertShade_);
    ShadeFrom(sphereNormals_, sphereShade_);
}

TGradients& GetGradients() {
    static TGradients gradients = [] {
        TGradients made;
        made.Update();
        return made;
    }();
    return gradients;
}

TTankImageBuf::TTankImageBuf(std::span<TPixel> pixels, int height, int width) {
    if (pixels.empty() || height <= 0 || width <= 0) return;
    if (pixels.size() < static_cast<std::size_t>(height) * width) return;
    pixels_ = pixels;
    width_ = width;
    height_ = height;
}

std::span<TPixel> TTankImageBuf::Row(int row) {
    if (row < 0 || row >= height_) throw EListError{Format("List index out of bounds (%d)", row)};
    return pixels_.subspan(static_cast<std::size_t>(row) * width_, width_);
}

TPixel TTankImageBuf::GetPixel(int column, int row) const {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) return 0;
    return pixels_[static_cast<std::size_t>(row) * width_ + column];
}

void TTankImageBuf::SetPixel(int column, int row, TPixel value) {
    if (column < 0 || column >= width_ || row < 0 || row >= height_) return;
    pixels_[static_cast<std::size_t>(row) * width_ + column] = value;
}

void TTankImageBuf::CopyColumn(int destination, int source) {
    if (destination == source) return;
    for (const int index : {source, destination}) {
        if (index < 0 || index >= width_) throw EListError{Format("Invalid Column Index (%d)", index)};
    }
    for (int row = 0; row < height_; ++row) SetPixel(destination, row, GetPixel(source, row));
}

void TTankImageBuf::CopyRow(int destination, int source) {
    if (destination == source) return;
    for (const int index : {source, destination}) {
        if (index < 0 || index >= height_) throw EListError{Format("Invalid Row Index (%d)", index)};
    }
    const std::span<TPixel> from = Row(source);
    std::copy(from.begin(), from.end(), Row(destination).begin());
}

ShadingBufferRec CreateShadingBuffer(ShadingBufferRec::Kind kind, int count) {
    ShadingBufferRec record{.kind = kind};
    if (kind == ShadingBufferRec::Kind::Stepped && count > 0) {
        record.positions.assign(static_cast<std::size_t>(count), 0);
        record.colors.assign(static_cast<std::size_t>(count), 0);
    }
    return record;
}

void RenderTankSection(const TGradients& gradients, const TankSectionPaintRec& section, ShadingBufferRec* first,
                       ShadingBufferRec* second) {
    if (section.kind == TTankSectionKind::tsCylinder) return RenderCylinder(gradients, section, first, second);
    if (section.kind == TTankSectionKind::tsSphere) return RenderSphere(gradients, section, first, second);
}

}  // namespace velmora
