// What controls paint on: a pen, a brush, a font, an origin and a clip over a window, a bitmap or a printed page.
// Shapes are filled with the brush and outlined with the pen; set kNoPen or kNoBrush to leave one out.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/controls/graphics/bitmap.h"
#include "platform/controls/graphics/canvas_device.h"
#include "platform/controls/graphics/text_metrics.h"

namespace velmora {

class DirtyTiles;
class TMesh;

// Which corner of the unrotated text lies at the point given.
enum class TTextAnchor { TopLeft, BottomLeft };

class TCanvas {
public:
    // Puts the origin and the clip back when it ends.
    class [[nodiscard]] ClipScope {
    public:
        explicit ClipScope(TCanvas& canvas) : canvas_{canvas}, origin_{canvas.origin_}, clip_{canvas.clip_} {}
        ClipScope(TCanvas& canvas, const TRect& clip) : ClipScope{canvas} { canvas.IntersectClip(clip); }
        ClipScope(const ClipScope&) = delete;
        ClipScope& operator=(const ClipScope&) = delete;
        ~ClipScope() {
            canvas_.origin_ = origin_;
            canvas_.clip_ = std::move(clip_);
        }

    private:
        TCanvas& canvas_;
        TPoint origin_;
        TClip clip_;
    };

    // Puts the pen, the brush and the font back when it ends.
    class [[nodiscard]] InkScope {
    public:
        explicit InkScope(TCanvas& canvas)
            : canvas_{canvas}, pen_{canvas.pen}, brush_{canvas.brush}, font_{canvas.font} {}
        InkScope(const InkScope&) = delete;
        InkScope& operator=(const InkScope&) = delete;
        ~InkScope() {
            canvas_.pen = pen_;
            canvas_.brush = std::move(brush_);
            canvas_.font = std::move(font_);
        }

    private:
        TCanvas& canvas_;
        TPen pen_;
        TBrush brush_;
        TFontData font_;
    };

    // Without a device nothing is drawn. `wanted`, if given, says which parts of the area are worth painting.
    TCanvas(std::unique_ptr<ICanvasDevice> device, const TRect& area, const DirtyTiles* wanted = nullptr);

    TPen pen;
    TBrush brush;
    TFontData font;
    // Whether controls paint the scroll bars in their frames: a printout or picture of a window leaves them out.
    bool scrollBars = true;

    // On a page, or at a scale other than 1, a cached picture would look coarse: draw afresh instead.
    bool WantsFreshDrawing() const;

    void MoveOrigin(TPoint offset) { origin_ = origin_ + offset; }
    void IntersectClip(const TRect& rect) { clip_.rect = clip_.rect.Intersection(rect.Moved(origin_)); }
    // A clip path runs between pixels: a rectangle as a path clips like the rectangle.
    void IntersectClip(TPath path);
    void ExcludeClip(TPath path);
    void ExcludeClip(const TRect& rect);
    TRect ClipRect() const { return clip_.rect.Moved(-origin_); }
    bool IsVisible(const TRect& rect) const;

    // Integer mode: hard edges, right and bottom exclusive, and a thin line omits its last pixel.
    void FillRect(const TRect& rect);
    void FillRect(const TRect& rect, TColor color);
    void FrameRect(const TRect& rect, TColor color);
    void DrawFocusRect(const TRect& rect);
    void SetPixel(TPoint point, TColor color) { FillRect(TRect::At(point, {1, 1}), color); }
    void MoveTo(TPoint point) { position_ = point; }
    void LineTo(TPoint point);
    void Line(TPoint from, TPoint to);
    void Polyline(std::span<const TPoint> points);
    void Polygon(std::span<const TPoint> points);
    void Rectangle(const TRect& rect);
    void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight);
    void Ellipse(const TRect& rect);
    // Anticlockwise from the ray through `from` to the ray through `to`.
    void Arc(const TRect& ellipse, TPoint from, TPoint to);
    void Chord(const TRect& ellipse, TPoint from, TPoint to);
    void Pie(const TRect& ellipse, TPoint from, TPoint to);
    void DrawPath(const TPath& path);

    // Smooth mode: anti-aliased, whole numbers are pixel centres, and an outline runs on all four edges of its
    // rectangle. Angles are as in path.h.
    void SmoothLine(TPointF from, TPointF to);
    void SmoothPolyline(std::span<const TPointF> points);
    void SmoothPolyline(std::span<const TPoint> points);
    void SmoothPolygon(std::span<const TPointF> points);
    void SmoothPolygon(std::span<const TPoint> points);
    void SmoothRectangle(const TRectF& rect);
    void SmoothRoundRect(const TRectF& rect, TSizeF cornerDiameters);
    void SmoothEllipse(const TRectF& rect);
    void SmoothArc(const TRectF& ellipse, float startAngle, float sweepAngle);
    void SmoothPie(const TRectF& ellipse, float startAngle, float sweepAngle);
    void SmoothPath(const TPath& path);

    void GradientFill(const TMesh& mesh);

    void Draw(TPoint topLeft, const TBitmap& bitmap) { StretchDraw(TRect::At(topLeft, bitmap.Size()), bitmap); }
    void StretchDraw(const TRect& target, const TBitmap& bitmap) { StretchDraw(target, bitmap, bitmap.Rect()); }
    void StretchDraw(const TRect& target, const TBitmap& bitmap, const TRect& source);
    // From the rectangle's top left corner on.
    void TileDraw(const TRect& target, const TBitmap& bitmap);
    // False when the part has no themed look here; DrawPart is the usual way in.
    bool DrawThemed(TPart part, const TRect& rect, TPartStates states);

    // One line as it stands, "&" too, without a background, turned by the font's orientation about the point.
    // text_block.h lays out more than a line.
    void TextOut(TPoint point, std::string_view text, TTextAnchor anchor = TTextAnchor::TopLeft);
    void TextRect(const TRect& clip, TPoint point, std::string_view text, TTextAnchor anchor = TTextAnchor::TopLeft);
    TSize TextExtent(std::string_view text) const { return FontMetrics(font).TextExtent(text); }
    int TextWidth(std::string_view text) const { return FontMetrics(font).TextWidth(text); }
    int TextHeight() const { return FontMetrics(font).height; }

private:
    bool Prepare(const TRect& covered);
    bool PrepareShape(const TRectF& bounds, bool pointed = false);
    void Fill(const TRect& rect, const TBrush& with, TPenMode mode);
    void DrawPoints(std::span<const TPointF> points, bool closed, bool smooth);
    void DrawRect(const TRectF& rect, TSizeF cornerDiameters, bool smooth);
    void DrawEllipse(const TRectF& rect, bool smooth);
    void DrawFigures(const TPath& path, const TBrush& fill, bool smooth);
    void AddClipShape(TPath path, bool exclude);
    bool HasThinSolidPen() const;

    std::unique_ptr<ICanvasDevice> device_;
    const DirtyTiles* wanted_;
    TPoint origin_;
    TClip clip_;
    TPoint position_;
};

// Draws into a bitmap, which must keep its size meanwhile. In a program without a display it draws nothing.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& bitmap, double scale = 1);
};

}  // namespace velmora
