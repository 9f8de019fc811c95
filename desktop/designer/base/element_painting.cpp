#include "desktop/designer/base/element_painting.h"

#include "desktop/designer/base/design_utils.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/graphics/path.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// A solid line, and any style without dashes, is one dash without a gap.
std::span<const int> DashOf(TPenStyle style) {
    static constexpr int kSolid[] = {1, 0};
    const std::span<const int> dashes = PenDashes(style);
    return dashes.empty() ? kSolid : dashes;
}

TPenCap CapOf(TLineEndCap cap) {
    switch (cap) {
        case TLineEndCap::lcEndCapSquare: return TPenCap::Square;
        case TLineEndCap::lcEndCapFlat: return TPenCap::Flat;
        default: return TPenCap::Round;
    }
}

bool IsHatch(TBrushStyle style) {
    return style != TBrushStyle::bsSolid && style != TBrushStyle::bsClear;
}

bool DrawsBorder(TPenStyle style, const TRect& rect, int width) {
    return width > 0 && !rect.Empty() && style != TPenStyle::psClear;
}

void SmoothSegment(TCanvas& canvas, TColor color, TPoint from, TPoint to) {
    canvas.pen.color = color;
    canvas.SmoothLine(ToFloat(from), ToFloat(to));
}

TColor Resolved(TColor color) {
    const TRgb rgb = ColorToRGB(color);
    return RgbColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace

TMesh BuildGradientMesh(TGradientKind kind, const TRect& rect, TColor color1, TColor color2) {
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const int mx = l + (r - l) / 2;
    const int my = t + (b - t) / 2;
    const TColor c1 = Resolved(color1);
    const TColor c2 = Resolved(color2);
    switch (kind) {
        case TGradientKind::gkVert: return {{{l, t, c1}, {r, t, c1}, {r, b, c2}, {l, b, c2}}, {{0, 1, 3}, {1, 2, 3}}};
        case TGradientKind::gkHorz: return {{{l, t, c1}, {r, t, c2}, {r, b, c2}, {l, b, c1}}, {{0, 1, 3}, {1, 2, 3}}};
        case TGradientKind::gkVertTube:
            return {{{l, t, c2}, {mx, t, c1}, {l, b, c2}, {mx, b, c1}, {r, t, c2}, {r, b, c2}},
                    {{0, 1, 2}, {1, 2, 3}, {1, 4, 3}, {3, 4, 5}}};
        case TGradientKind::gkHorzTube:
            return {{{l, t, c2}, {r, t, c2}, {l, my, c1}, {r, my, c1}, {l, b, c2}, {r, b, c2}},
                    {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}}};
        case TGradientKind::gkDiagLT_RB:
            return {{{l, t, c2}, {r, t, c1}, {r, b, c2}, {l, b, c1}}, {{0, 1, 3}, {1, 2, 3}}};
        case TGradientKind::gkDiagRT_LB:
            return {{{l, t, c1}, {r, t, c2}, {r, b, c1}, {l, b, c2}}, {{0, 1, 2}, {0, 2, 3}}};
        default: return {};
    }
}

TDashPattern<int> GetPenDashPattern(TPenStyle style, int width) {
    const std::span<const int> dashes = DashOf(style);
    TDashPattern<int> pattern{.count = static_cast<int>(dashes.size())};
    for (int i = 0; i < pattern.count; ++i) pattern.lengths[i] = dashes[i] * width;
    return pattern;
}

TDashPattern<float> GetGPDashPattern(TPenStyle style) {
    const std::span<const int> dashes = DashOf(style);
    TDashPattern<float> pattern{.count = static_cast<int>(dashes.size())};
    for (int i = 0; i < pattern.count; ++i) pattern.lengths[i] = static_cast<float>(dashes[i]);
    return pattern;
}

std::optional<TPen> CreateGeometricPen(TPenStyle style, TColor color, int width, TLineEndCap cap) {
    if (style == TPenStyle::psClear) return std::nullopt;
    return TPen{.color = color, .width = width, .style = style, .cap = CapOf(cap)};
}

std::optional<TPen> CreateFlatLinePen(TPenStyle style, TColor color, int width) {
    return CreateGeometricPen(style, color, width, TLineEndCap::lcEndCapFlat);
}

TPen CreateGPPen(TPenStyle style, TColor color, int width) {
    return TPen{.color = color, .width = width, .style = style};
}

TPen CreateGPCappedPen(TPenStyle style, TColor color, TLineEndCap cap, int width) {
    TPen pen = CreateGPPen(style, color, width);
    pen.cap = CapOf(cap);
    return pen;
}

std::optional<TBrush> CreateStyleHatchBrush(TBrushStyle style, TColor color) {
    if (!IsHatch(style)) return std::nullopt;
    return TBrush{.color = color, .style = style};
}

void FillElementRect(TCanvas& canvas, TBrushStyle style, TColor fillColor, const TRect& rect, TColor patternColor) {
    if (style == TBrushStyle::bsClear) return;
    const TCanvas::InkScope ink{canvas};
    if (auto hatch = CreateStyleHatchBrush(style, patternColor)) {
        hatch->background = fillColor;
        canvas.brush = *hatch;
    } else {
        canvas.brush = TBrush{.color = fillColor};
    }
    canvas.FillRect(rect);
}

TBrush CreateGPFillBrush(TBrushStyle style, TColor color, TColor patternColor) {
    if (style == TBrushStyle::bsClear) return TBrush{.color = clWhite, .opacity = 0};
    if (IsHatch(style)) return TBrush{.color = color, .style = style, .background = patternColor};
    return TBrush{.color = color};
}

int BorderAllowance(TBorderType type, int width) {
    switch (type) {
        case TBorderType::btFlat:
        case TBorderType::btFlatRound:
        case TBorderType::btSpace: return width;
        case TBorderType::btLowered:
        case TBorderType::btRaised: return 1;
        default: return 0;
    }
}

TRect BorderDrawRect(const TRect& rect, int width) {
    TRect drawn{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
    if (width > 1) drawn = drawn.Inflated(-(width / 2));
    return drawn;
}

void DrawElementBorder(TCanvas& canvas, TBorderType type, TPenStyle style, const TRect& rect, int curvature,
                       TColor color, int width) {
    if (!DrawsBorder(style, rect, width)) return;
    switch (type) {
        case TBorderType::btFlat:
        case TBorderType::btFlatRound: {
            const TCanvas::InkScope ink{canvas};
            canvas.brush = kNoBrush;
            canvas.pen = TPen{.color = color, .width = width, .style = style};
            TRect drawn = rect;
            if (width > 1) {
                drawn = drawn.Inflated(-(width / 2));
                if (width % 2 == 0) drawn = {drawn.left, drawn.top, drawn.right + 1, drawn.bottom + 1};
            }
            if (type == TBorderType::btFlat) {
                canvas.Rectangle(drawn);
            } else {
                canvas.RoundRect(drawn, curvature, curvature);
            }
            break;
        }
        case TBorderType::btLowered: DrawEdge(canvas, rect, TEdge::SunkenOuter); break;
        case TBorderType::btRaised: DrawEdge(canvas, rect, TEdge::RaisedInner); break;
        default: break;
    }
}

void DrawElementBorderSmooth(TCanvas& canvas, TBorderType type, TPenStyle style, const TRect& rect, int curvature,
                             TColor color, int width) {
    if (!DrawsBorder(style, rect, width)) return;
    const TCanvas::InkScope ink{canvas};
    const TCanvas::ClipScope clip{canvas, rect};
    canvas.brush = kNoBrush;
    canvas.pen = CreateGPCappedPen(style, color, TLineEndCap::lcEndCapFlat, width);
    const TRect r = BorderDrawRect(rect, width);
    const TRect& o = rect;
    switch (type) {
        case TBorderType::btFlat: canvas.SmoothRectangle(ToFloat(r)); break;
        case TBorderType::btFlatRound: DrawSmoothRoundFrame(canvas, r, curvature); break;
        case TBorderType::btLowered:
            SmoothSegment(canvas, clBtnHighlight, {o.right, r.bottom}, {r.left, r.bottom});
            SmoothSegment(canvas, clBtnHighlight, {r.right, o.bottom}, {r.right, r.top});
            SmoothSegment(canvas, clBtnShadow, {r.left, o.top}, {r.left, o.bottom});
            SmoothSegment(canvas, clBtnShadow, {o.left, r.top}, {o.right, r.top});
            break;
        case TBorderType::btRaised:
            SmoothSegment(canvas, clBtnHighlight, {r.left, o.top}, {r.left, o.bottom});
            SmoothSegment(canvas, clBtnHighlight, {o.left, r.top}, {o.right, r.top});
            SmoothSegment(canvas, clBtnShadow, {o.right, r.bottom}, {o.left, r.bottom});
            SmoothSegment(canvas, clBtnShadow, {r.right, o.bottom}, {r.right, o.top});
            break;
        default: break;
    }
}

void DrawBorderInRect(TCanvas& canvas, TBorderType type, TPenStyle style, TRect& rect, int curvature, TColor color,
                      int width) {
    if (!DrawsBorder(style, rect, width)) return;
    DrawElementBorder(canvas, type, style, rect, curvature, color, width);
    rect = rect.Inflated(-BorderAllowance(type, width));
}

void DrawBorderSmoothInRect(TCanvas& canvas, TBorderType type, TPenStyle style, TRect& rect, int curvature,
                            TColor color, int width) {
    if (!DrawsBorder(style, rect, width)) return;
    DrawElementBorderSmooth(canvas, type, style, rect, curvature, color, width);
    rect = rect.Inflated(-BorderAllowance(type, width));
}

void DrawSmoothRoundFrame(TCanvas& canvas, const TRect& rect, int diameter) {
    const int low = -(diameter / 2);
    const TRect square{low, low, diameter + low, diameter + low};
    const TRect corners[] = {CenteredRect(square, rect.left, rect.top), CenteredRect(square, rect.right, rect.top),
                             CenteredRect(square, rect.right, rect.bottom),
                             CenteredRect(square, rect.left, rect.bottom)};
    const float d = static_cast<float>(diameter);
    const TPointF arcCorners[] = {ToFloat(rect.TopLeft()),
                                  {static_cast<float>(rect.right) - d, static_cast<float>(rect.top)},
                                  {static_cast<float>(rect.right) - d, static_cast<float>(rect.bottom) - d},
                                  {static_cast<float>(rect.left), static_cast<float>(rect.bottom) - d}};
    {
        const TCanvas::ClipScope clip{canvas};
        for (const TRect& corner : corners) canvas.ExcludeClip(corner);
        canvas.SmoothRectangle(ToFloat(rect));
    }
    for (int i = 0; i < 4; ++i) {
        if (!canvas.IsVisible(corners[i])) continue;
        const TCanvas::ClipScope clip{canvas, corners[i]};
        canvas.SmoothEllipse(TRectF::At(arcCorners[i], {d, d}));
    }
}

std::string LineEndCapToText(TLineEndCap cap) {
    static const char* const kCaptions[] = {"Круглое"_cp, "Расширенное"_cp, "Квадратное"_cp};
    const auto index = static_cast<std::size_t>(cap);
    return index < std::size(kCaptions) ? kCaptions[index] : "";
}

std::string GradientKindCaption(TGradientKind /*kind*/) {
    return {};
}

std::uint8_t DotKindSides(int dotKind, std::uint8_t allowed) {
    static constexpr std::uint8_t kSides[] = {0, 3, 2, 6, 1, 4, 9, 8, 12, 15};
    if (dotKind < 0 || dotKind >= static_cast<int>(std::size(kSides))) return 0;
    return kSides[dotKind] & allowed;
}

}  // namespace velmora
