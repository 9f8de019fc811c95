// The shaded bodies of tanks and vessels: one fixed light, the tables of normals and shades computed from it once,
// and the renderers that paint a cylinder, cone or spherical section pixel by pixel into a caller's picture and give
// the two contour lines that outline it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "desktop/designer/base/element_painting.h"
#include "platform/controls/graphics/bitmap.h"

namespace velmora {

// sin and cos of k/360 radian for k = -1131 ... 1131, which spans -π ... π.
struct TSinCos {
    float sine = 0;
    float cosine = 0;
};
const TSinCos& SinCosOf(double radians);

class TGradients {
public:
    static constexpr int kNormalSide = 101;
    static constexpr int kShadeSide = 201;
    static constexpr int kShadeMiddle = 100;

    struct Normal {
        float x = 0;
        float y = 0;
        float z = -1;  // below 0: no normal
        float length = 0;
    };
    using NormalTable = std::vector<Normal>;  // row by row
    using ShadeTable = std::vector<float>;

    TGradients();

    float intensity = 1.0f;
    float ambient = 0.3f;
    float diffuse = 0.7f;
    float lightX = -30000;
    float lightY = 40000;
    float lightZ = 100000;
    float lightDistance = 0;
    float lightAzimuth = 0;    // degrees
    float lightElevation = 0;  // degrees

    void SetupLight();
    void BuildNormals();
    void FillAmbient();
    // The shades from the normals and the light.
    void Update();

    // Indexes from -100 to 100 on each axis; those outside are clamped.
    float SphereShade(int row, int column) const { return Shade(sphereShade_, row, column); }
    float VertSectionShade(int row, int column) const { return Shade(vertShade_, row, column); }
    float HorzSectionShade(int row, int column) const { return Shade(horzShade_, row, column); }
    const Normal& SphereNormal(int row, int column) const { return sphereNormals_[row * kNormalSide + column]; }

private:
    static float Shade(const ShadeTable& table, int row, int column);
    void ShadeFrom(const NormalTable& normals, ShadeTable& shades);

    NormalTable sphereNormals_;
    NormalTable vertNormals_;
    NormalTable horzNormals_;
    ShadeTable sphereShade_;
    ShadeTable vertShade_;
    ShadeTable horzShade_;
};

// The shared one, made and shaded on first use.
TGradients& GetGradients();

// A view on a caller's pixels, blue in the low byte. Pixels outside it read 0 and are not written.
class TTankImageBuf {
public:
    TTankImageBuf(std::span<TPixel> pixels, int height, int width);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Throws EListError outside the rows.
    std::span<TPixel> Row(int row);
    TPixel GetPixel(int column, int row) const;
    void SetPixel(int column, int row, TPixel value);
    // Throw "Invalid Column Index (%d)" and "Invalid Row Index (%d)".
    void CopyColumn(int destination, int source);
    void CopyRow(int destination, int source);

private:
    std::span<TPixel> pixels_;
    int width_ = 0;
    int height_ = 0;
};

// One contour line of a section: straight, or stepped with a row (column) and colour per profile entry.
struct ShadingBufferRec {
    enum class Kind : std::uint8_t { Straight = 0, Stepped = 1 };

    Kind kind = Kind::Straight;
    TPointF startPoint;
    TPointF endPoint;
    TPixel color = 0;
    std::vector<float> positions;
    std::vector<TPixel> colors;
};

ShadingBufferRec CreateShadingBuffer(ShadingBufferRec::Kind kind, int count);

struct TankSectionPaintRec {
    TTankSectionKind kind = TTankSectionKind::tsCylinder;
    TOrient orient = TOrient::oHorz;
    TColor color = clSilver;
    TRect rect;
    int slope = 0;               // degrees
    std::vector<float> profile;  // the upper (left) edge at each column (row) from the rectangle's left (top)
    float centreX = 0;
    float centreY = 0;
    double radius = 0;
    int width = 0;
    int height = 0;
    std::span<TPixel> bits;
};

// Either contour may be null.
void RenderTankSection(const TGradients& gradients, const TankSectionPaintRec& section, ShadingBufferRec* first,
                       ShadingBufferRec* second);

}  // namespace velmora
