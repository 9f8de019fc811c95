#include "platform/controls/graphics/canvas.h"

#include <cmath>

#include "platform/controls/graphics/dirty_tiles.h"
#include "platform/controls/graphics/mesh.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

constexpr float kHalfPixel = 0.5F;
constexpr float kMiterReach = 2;  // in pen widths
constexpr int kUprightOverhangShare = 8;
constexpr double kMaxMeshScale = 4;
constexpr std::int64_t kMaxCachedMeshPixels = 4'000'000;

int ToCoordinate(float value) {
    return std::clamp(TruncateClamped<int>(value), -kCoordinateLimit, kCoordinateLimit);
}

std::vector<TPointF> ToFloats(std::span<const TPoint> points) {
    std::vector<TPointF> converted(points.size());
    std::ranges::transform(points, converted.begin(), [](TPoint point) { return ToFloat(point); });
    return converted;
}

// The centres of the outermost pixels of a rectangle.
TRectF OutlineOf(const TRect& rect) {
    return ToFloat(rect.Normalized().Shrunk({.right = 1, .bottom = 1}));
}

// The pixel before the last one of a line.
TPointF StepBack(TPointF from, TPointF to) {
    const TPointF line = to - from;
    const float steps = std::max({std::abs(line.x), std::abs(line.y), 1.0F});
    return {std::round(to.x - line.x / steps), std::round(to.y - line.y / steps)};
}

// They do not overlap, which matters to an inverting pen.
std::array<TRect, 4> SidesOf(const TRect& rect) {
    const int innerBottom = std::max(rect.bottom - 1, rect.top + 1);
    const int innerRight = std::max(rect.right - 1, rect.left + 1);
    return {{{rect.left, rect.top, rect.right, rect.top + 1},
             {rect.left, innerBottom, rect.right, rect.bottom},
             {rect.left, rect.top + 1, rect.left + 1, innerBottom},
             {innerRight, rect.top + 1, rect.right, innerBottom}}};
}

TBrush BrushOf(const TPen& pen) {
    return {.color = pen.color, .opacity = pen.opacity};
}

const TBrush& FocusDots() {
    static const TBrush brush = [] {
        auto dots = std::make_shared<TBitmap>(2, 2, clBlack);
        dots->SetPixel(0, 0, ToPixel(clWhite));
        dots->SetPixel(1, 1, ToPixel(clWhite));
        return TBrush{.pattern = dots};
    }();
    return brush;
}

TPath ArcByRadials(TPath path, const TRect& ellipse, TPoint from, TPoint to) {
    const TArcAngles angles = AnglesOfRadials(OutlineOf(ellipse), from, to);
    path.ArcTo(OutlineOf(ellipse), angles.start, angles.sweep);
    return path;
}

}  // namespace

TCanvas::TCanvas(std::unique_ptr<ICanvasDevice> device, const TRect& area, const DirtyTiles* wanted)
    : device_{std::move(device)}, wanted_{wanted}, clip_{area} {}

bool TCanvas::WantsFreshDrawing() const {
    return device_ && (device_->IsVector() || device_->Scale() != 1);
}

void TCanvas::AddClipShape(TPath path, bool exclude) {
    clip_.shape = std::make_shared<const TClipShape>(TClipShape{std::move(path), origin_, exclude, clip_.shape});
}

void TCanvas::IntersectClip(TPath path) {
    AddClipShape(std::move(path), false);
}

void TCanvas::ExcludeClip(TPath path) {
    AddClipShape(std::move(path), true);
}

void TCanvas::ExcludeClip(const TRect& rect) {
    if (!rect.Empty()) ExcludeClip(TPath{}.AddRect(ToFloat(rect)));
}

bool TCanvas::IsVisible(const TRect& rect) const {
    const TRect inside = rect.Moved(origin_).Intersection(clip_.rect);
    return !inside.Empty() && (wanted_ == nullptr || wanted_->Touches(inside));
}

// Setting a clip costs more than most drawings, and few of them reach beyond it: the device gets it only for those.
bool TCanvas::Prepare(const TRect& covered) {
    const TRect area = covered.Moved(origin_);
    if (!device_ || !area.Intersects(clip_.rect)) return false;
    device_->SetClip(!clip_.shape && clip_.rect.Encloses(area) ? nullptr : &clip_);
    return true;
}

bool TCanvas::PrepareShape(const TRectF& bounds, bool pointed) {
    const auto width = static_cast<float>(pen.Draws() ? std::max(pen.width, 1) : 0);
    const float reach = pointed && width > 1 ? width * kMiterReach : width / 2;
    const TRectF area = bounds.Inflated(reach).Moved(kHalfPixel, kHalfPixel);
    return Prepare({ToCoordinate(std::floor(area.left)), ToCoordinate(std::floor(area.top)),
                    ToCoordinate(std::ceil(area.right)), ToCoordinate(std::ceil(area.bottom))});
}

bool TCanvas::HasThinSolidPen() const {
    return pen.Draws() && pen.width <= 1 && pen.style == TPenStyle::psSolid;
}

void TCanvas::Fill(const TRect& rect, const TBrush& with, TPenMode mode) {
    const TRect inside = rect.Intersection(ClipRect());
    if (with.Draws() && Prepare(inside)) device_->Fill(inside.Moved(origin_), with, origin_, mode);
}

void TCanvas::DrawPoints(std::span<const TPointF> points, bool closed, bool smooth) {
    if (points.size() < 2 || !PrepareShape(BoundsOf(points), true)) return;
    device_->DrawPoints(points, closed, {pen, closed ? brush : kNoBrush, origin_, smooth});
}

void TCanvas::DrawRect(const TRectF& rect, TSizeF cornerDiameters, bool smooth) {
    if (PrepareShape(rect)) device_->DrawRect(rect, cornerDiameters, {pen, brush, origin_, smooth});
}

void TCanvas::DrawEllipse(const TRectF& rect, bool smooth) {
    if (PrepareShape(rect)) device_->DrawEllipse(rect, {pen, brush, origin_, smooth});
}

void TCanvas::DrawFigures(const TPath& path, const TBrush& fill, bool smooth) {
    if (!path.Empty() && PrepareShape(path.Bounds(), true)) device_->DrawPath(path, {pen, fill, origin_, smooth});
}

void TCanvas::FillRect(const TRect& rect) {
    Fill(rect, brush, TPenMode::pmCopy);
}

void TCanvas::FillRect(const TRect& rect, TColor color) {
    Fill(rect, {.color = color}, TPenMode::pmCopy);
}

void TCanvas::FrameRect(const TRect& rect, TColor color) {
    if (rect.Empty()) return;
    for (const TRect& side : SidesOf(rect)) FillRect(side, color);
}

void TCanvas::DrawFocusRect(const TRect& rect) {
    if (rect.Empty() || !device_ || device_->IsVector()) return;
    for (const TRect& side : SidesOf(rect)) Fill(side, FocusDots(), TPenMode::pmXor);
}

void TCanvas::LineTo(TPoint point) {
    Line(position_, point);
}

void TCanvas::Line(TPoint from, TPoint to) {
    position_ = to;
    if (from == to) return;
    if (!HasThinSolidPen() || (from.x != to.x && from.y != to.y)) return Polyline(std::array{from, to});

    const TPoint last = to - TPoint{std::clamp(to.x - from.x, -1, 1), std::clamp(to.y - from.y, -1, 1)};
    Fill(TRect::At(from, {1, 1}).Union(TRect::At(last, {1, 1})), BrushOf(pen), pen.mode);
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    if (points.size() < 2) return;
    std::vector<TPointF> line = ToFloats(points);
    if (HasThinSolidPen()) line.back() = StepBack(line[line.size() - 2], line.back());
    DrawPoints(line, false, false);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    DrawPoints(ToFloats(points), true, false);
}

void TCanvas::Rectangle(const TRect& rect) {
    const TRect box = rect.Normalized();
    if (box.Empty()) return;
    if (!pen.Draws()) return Fill(box, brush, pen.mode);
    if (!HasThinSolidPen()) return DrawRect(OutlineOf(box), {}, false);

    Fill(box.Inflated(-1), brush, pen.mode);
    for (const TRect& side : SidesOf(box)) Fill(side, BrushOf(pen), pen.mode);
}

void TCanvas::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) {
    if (rect.Normalized().Empty()) return;
    const TSizeF corner{static_cast<float>(cornerWidth), static_cast<float>(cornerHeight)};
    DrawRect(pen.Draws() ? OutlineOf(rect) : ToFloat(rect.Normalized()), corner, false);
}

void TCanvas::Ellipse(const TRect& rect) {
    if (!rect.Normalized().Empty()) DrawEllipse(pen.Draws() ? OutlineOf(rect) : ToFloat(rect.Normalized()), false);
}

void TCanvas::Arc(const TRect& ellipse, TPoint from, TPoint to) {
    DrawFigures(ArcByRadials({}, ellipse, from, to), kNoBrush, false);
}

void TCanvas::Chord(const TRect& ellipse, TPoint from, TPoint to) {
    DrawPath(ArcByRadials({}, ellipse, from, to).Close());
}

void TCanvas::Pie(const TRect& ellipse, TPoint from, TPoint to) {
    DrawPath(ArcByRadials(TPath{}.MoveTo(OutlineOf(ellipse).Center()), ellipse, from, to).Close());
}

void TCanvas::DrawPath(const TPath& path) {
    DrawFigures(path, brush, false);
}

void TCanvas::SmoothLine(TPointF from, TPointF to) {
    SmoothPolyline(std::array{from, to});
}

void TCanvas::SmoothPolyline(std::span<const TPointF> points) {
    DrawPoints(points, false, true);
}

void TCanvas::SmoothPolyline(std::span<const TPoint> points) {
    SmoothPolyline(ToFloats(points));
}

void TCanvas::SmoothPolygon(std::span<const TPointF> points) {
    DrawPoints(points, true, true);
}

void TCanvas::SmoothPolygon(std::span<const TPoint> points) {
    SmoothPolygon(ToFloats(points));
}

void TCanvas::SmoothRectangle(const TRectF& rect) {
    DrawRect(rect.Normalized(), {}, true);
}

void TCanvas::SmoothRoundRect(const TRectF& rect, TSizeF cornerDiameters) {
    DrawRect(rect.Normalized(), cornerDiameters, true);
}

void TCanvas::SmoothEllipse(const TRectF& rect) {
    DrawEllipse(rect.Normalized(), true);
}

void TCanvas::SmoothArc(const TRectF& ellipse, float startAngle, float sweepAngle) {
    DrawFigures(TPath{}.ArcTo(ellipse, startAngle, sweepAngle), kNoBrush, true);
}

void TCanvas::SmoothPie(const TRectF& ellipse, float startAngle, float sweepAngle) {
    SmoothPath(TPath{}.AddPie(ellipse, startAngle, sweepAngle));
}

void TCanvas::SmoothPath(const TPath& path) {
    DrawFigures(path, brush, true);
}

void TCanvas::GradientFill(const TMesh& mesh) {
    const TRect& bounds = mesh.Bounds();
    if (!device_ || mesh.Empty() || !IsVisible(bounds)) return;
    const bool small = std::int64_t{bounds.Width()} * bounds.Height() <= kMaxCachedMeshPixels;
    if (small && !WantsFreshDrawing()) return Draw(bounds.TopLeft(), mesh.Picture());

    const TRect part = bounds.Intersection(ClipRect());
    StretchDraw(part, mesh.Rasterize(part, std::clamp(device_->Scale(), 1.0, kMaxMeshScale)));
}

void TCanvas::StretchDraw(const TRect& target, const TBitmap& bitmap, const TRect& source) {
    if (!bitmap.Empty() && !source.Empty() && Prepare(target))
        device_->DrawBitmap(target.Moved(origin_), bitmap, source);
}

void TCanvas::TileDraw(const TRect& target, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    const ClipScope scope{*this};
    MoveOrigin(target.TopLeft());
    // The pointer owns nothing: the brush ends with this call.
    const TBrush tiles{.pattern = {std::shared_ptr<void>{}, &bitmap}};
    Fill(TRect::At({}, target.Size()), tiles, TPenMode::pmCopy);
}

bool TCanvas::DrawThemed(TPart part, const TRect& rect, TPartStates states) {
    return !Prepare(rect) || device_->DrawThemed(part, rect.Moved(origin_), states);
}

void TCanvas::TextOut(TPoint point, std::string_view text, TTextAnchor anchor) {
    if (text.empty() || font.color == clNone) return;
    const TFontMetrics& metrics = FontMetrics(font);
    const int top = anchor == TTextAnchor::TopLeft ? 0 : -metrics.height;
    const TSize size = metrics.TextExtent(text);
    // A glyph may lean out of its cell, an italic one far.
    const int overhang = font.style.Has(TFontStyle::fsItalic) ? size.height / 2 : size.height / kUprightOverhangShare;
    const TRect covered = font.orientation == 0 ? TRect::At({point.x, point.y + top}, size).Inflated(overhang, 0)
                                                : TRect::At(point, {}).Inflated(size.width + size.height);
    if (Prepare(covered)) device_->DrawText(point + origin_, top + metrics.ascent, text, font);
}

void TCanvas::TextRect(const TRect& clip, TPoint point, std::string_view text, TTextAnchor anchor) {
    const ClipScope scope{*this, clip};
    TextOut(point, text, anchor);
}

TBitmapCanvas::TBitmapCanvas(TBitmap& bitmap, double scale)
    : TCanvas{Graphics() != nullptr && !bitmap.Empty() ? Graphics()->OpenBitmap(bitmap, scale) : nullptr,
              {0, 0, TruncateClamped<int>(std::ceil(bitmap.Width() / scale)),
               TruncateClamped<int>(std::ceil(bitmap.Height() / scale))}} {}

}  // namespace velmora
