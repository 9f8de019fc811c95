#include "platform/ui/graphics/painter_canvas.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <optional>

#include "platform/controls/control.h"
#include "platform/os/numbers.h"
#include "platform/ui/graphics/font_faces.h"
#include "platform/ui/graphics/qt_ink.h"
#include "platform/ui/graphics/themed_parts.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr double kHalfPixel = 0.5;
constexpr double kTenthsPerDegree = 10;
constexpr int kFontHeightPerRulePixel = 16;

QPointF Placed(TPointF point, QPointF offset) {
    return QPointF{point.x, point.y} + offset;
}

QRectF Placed(const TRectF& rect, QPointF offset) {
    return {Placed(rect.TopLeft(), offset), Placed(rect.BottomRight(), offset)};
}

QPainterPath Placed(const TPath& path, QPointF offset) {
    QPainterPath placed;
    placed.setFillRule(path.fillRule == TFillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const TPath::Figure& figure : path.Figures()) {
        placed.moveTo(Placed(figure.points.front(), offset));
        for (const TPointF point : std::span{figure.points}.subspan(1)) placed.lineTo(Placed(point, offset));
        if (figure.closed) placed.closeSubpath();
    }
    return placed;
}

class PainterDevice : public ICanvasDevice {
public:
    explicit PainterDevice(QPainter& painter)
        : painter_{painter},
          isVector_{painter.paintEngine()->type() != QPaintEngine::Raster},
          scale_{std::sqrt(std::abs(painter.deviceTransform().determinant()))} {
        painter_.save();
    }

    ~PainterDevice() override {
        if (clip_) painter_.restore();
        painter_.restore();
    }

    bool IsVector() const override { return isVector_; }
    double Scale() const override { return scale_; }

    void SetClip(const TClip* clip) override {
        if (clip == nullptr ? !clip_ : clip_ == *clip) return;
        if (std::exchange(clip_, std::nullopt)) painter_.restore();
        if (clip == nullptr) return;

        clip_ = *clip;
        painter_.save();
        SetSmooth(false);
        painter_.setClipRect(ToQt(clip->rect), Qt::IntersectClip);
        for (const TClipShape* shape = clip->shape.get(); shape != nullptr; shape = shape->previous.get()) {
            QPainterPath path = Placed(shape->path, ToQt(shape->origin));
            if (shape->exclude) path = Outside(path, ToQt(clip->rect));
            painter_.setClipPath(path, Qt::IntersectClip);
        }
    }

    void Fill(const TRect& rect, const TBrush& brush, TPoint brushOrigin, TPenMode mode) override {
        SetMode(mode);
        SetSmooth(false);
        if (IsPlain(brush)) return painter_.fillRect(ToQt(rect), ToQt(brush.color, brush.opacity));
        painter_.setBrushOrigin(ToQt(brushOrigin));
        painter_.fillRect(ToQt(rect), isVector_ ? Detached(ToQt(brush)) : ToQt(brush));
    }

    void DrawRect(const TRectF& rect, TSizeF cornerDiameters, const TInk& ink) override {
        const bool rounded = cornerDiameters.width > 0 && cornerDiameters.height > 0;
        const QRectF placed = Placed(rect, Use(ink, rounded ? ink.pen.join : TPenJoin::Miter));
        if (!rounded) return painter_.drawRect(placed);
        painter_.drawRoundedRect(placed, cornerDiameters.width / 2, cornerDiameters.height / 2);
    }

    // As a path: Qt's own hard ellipse misses its box by a pixel.
    void DrawEllipse(const TRectF& ellipse, const TInk& ink) override {
        QPainterPath path;
        path.addEllipse(Placed(ellipse, Use(ink, ink.pen.join)));
        painter_.drawPath(path);
    }

    void DrawPoints(std::span<const TPointF> points, bool closed, const TInk& ink) override {
        const QPointF offset = Use(ink, ink.pen.join);
        points_.clear();
        for (const TPointF point : points) points_.push_back(Placed(point, offset));
        if (closed) return painter_.drawPolygon(points_.data(), static_cast<int>(points_.size()));
        painter_.drawPolyline(points_.data(), static_cast<int>(points_.size()));
    }

    void DrawPath(const TPath& path, const TInk& ink) override {
        painter_.drawPath(Placed(path, Use(ink, ink.pen.join)));
    }

    void DrawText(TPoint anchor, int baseline, std::string_view text, const TFontData& font) override {
        SetMode(TPenMode::pmCopy);
        if (font.orientation == 0) return DrawUpright(ToQt(anchor) + QPoint{0, baseline}, text, font);
        painter_.save();
        painter_.translate(ToQt(anchor));
        painter_.rotate(-font.orientation / kTenthsPerDegree);
        DrawUpright({0, baseline}, text, font);
        painter_.restore();
    }

    void DrawBitmap(const TRect& target, const TBitmap& bitmap, const TRect& source) override {
        SetMode(TPenMode::pmCopy);
        SetSmooth(false);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, target.Size() != source.Size() || scale_ != 1);
        // A printer may keep the image until the page ends.
        painter_.drawImage(ToQt(target), isVector_ ? ToQt(bitmap) : ViewOf(bitmap), ToQt(source));
    }

    bool DrawThemed(TPart part, const TRect& rect, TPartStates states) override {
        SetMode(TPenMode::pmCopy);
        return DrawThemedPart(painter_, part, ToQt(rect), states);
    }

private:
    static QPainterPath Outside(const QPainterPath& path, const QRect& within) {
        QPainterPath all;
        all.addRect(within);
        return all.subtracted(path);
    }

    static QBrush Detached(const QBrush& brush) { return QBrush{brush.textureImage().copy()}; }

    void SetSmooth(bool smooth) {
        if (painter_.testRenderHint(QPainter::Antialiasing) != smooth)
            painter_.setRenderHint(QPainter::Antialiasing, smooth);
    }

    void SetMode(TPenMode mode) {
        if (!isVector_ && painter_.compositionMode() != ToQt(mode)) painter_.setCompositionMode(ToQt(mode));
    }

    // Makes the ink the painter's, and gives what must be added to a shape's coordinates.
    QPointF Use(const TInk& ink, TPenJoin join) {
        TPen pen = ink.pen;
        pen.join = join;
        const bool hardAndThin = !ink.smooth && pen.width <= 1;
        if (hardAndThin) pen.cap = pen.style == TPenStyle::psSolid ? TPenCap::Square : TPenCap::Flat;
        SetMode(pen.mode);
        SetSmooth(ink.smooth);
        UsePen(pen);
        UseBrush(ink.brush, ink.origin);

        // A hard pen of even width runs between pixels, and so does the edge of a hard fill without a pen.
        const bool centred = ink.smooth || (pen.Draws() && (hardAndThin || pen.width % 2 != 0));
        return QPointF{ToQt(ink.origin)} + (centred ? QPointF{kHalfPixel, kHalfPixel} : QPointF{});
    }

    void UsePen(const TPen& pen) {
        if (pen_ != pen) qtPen_ = ToQt(pen_.emplace(pen));
        painter_.setPen(qtPen_);
    }

    void UseBrush(const TBrush& brush, TPoint origin) {
        if (brush_ != brush) qtBrush_ = ToQt(brush_.emplace(brush));
        if (!IsPlain(brush)) painter_.setBrushOrigin(ToQt(origin));
        painter_.setBrush(qtBrush_);
    }

    void DrawUpright(QPoint start, std::string_view text, const TFontData& font) {
        const FontFace& face = FaceOf(font);
        int width = 0;
        points_.clear();
        glyphs_.clear();
        for (const char character : text) {
            if (width > kCoordinateLimit) break;
            points_.emplace_back(width, 0);
            glyphs_.push_back(face.glyphs[static_cast<unsigned char>(character)]);
            width += face.metrics.Advance(character);
        }
        run_.setRawFont(face.font);
        run_.setRawData(glyphs_.data(), points_.data(), static_cast<int>(glyphs_.size()));
        UsePen({.color = font.color});
        painter_.drawGlyphRun(start, run_);

        const int thickness = std::max(face.metrics.height / kFontHeightPerRulePixel, 1);
        const auto rule = [&](int y) {
            painter_.fillRect(start.x(), start.y() + y, width, thickness, ToQt(font.color));
        };
        if (font.style.Has(TFontStyle::fsUnderline)) rule(thickness);
        if (font.style.Has(TFontStyle::fsStrikeOut)) rule(-face.metrics.ascent / 3);
    }

    QPainter& painter_;
    const bool isVector_;
    const double scale_;
    std::optional<TClip> clip_;  // while it is set, the painter is saved once more
    std::optional<TPen> pen_;
    std::optional<TBrush> brush_;
    QPen qtPen_;
    QBrush qtBrush_;
    QGlyphRun run_;
    std::vector<QPointF> points_;
    std::vector<quint32> glyphs_;
};

// A base class, so that it is there before the device and outlives it.
struct BitmapPainter {
    BitmapPainter(TBitmap& bitmap, double scale)
        : image{reinterpret_cast<uchar*>(bitmap.Pixels().data()), bitmap.Width(), bitmap.Height(),
                QImage::Format_ARGB32_Premultiplied},
          painter{&image} {
        painter.scale(scale, scale);
    }

    QImage image;
    QPainter painter;
};

class BitmapDevice : private BitmapPainter, public PainterDevice {
public:
    BitmapDevice(TBitmap& bitmap, double scale) : BitmapPainter{bitmap, scale}, PainterDevice{painter} {}
};

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, const TRect& area, const DirtyTiles* wanted)
    : TCanvas{painter.isActive() ? std::make_unique<PainterDevice>(painter) : nullptr, area, wanted} {}

std::unique_ptr<ICanvasDevice> OpenBitmapDevice(TBitmap& bitmap, double scale) {
    return std::make_unique<BitmapDevice>(bitmap, scale);
}

void PaintControl(QPainter& painter, TControl& control) {
    PainterCanvas canvas{painter, TRect::At({}, control.BoundsRect().Size())};
    control.PaintTo(canvas);
}

TBitmap RenderControl(TControl& control, double scale, TColor background) {
    TBitmap bitmap{RoundClamped<int>(control.Width() * scale), RoundClamped<int>(control.Height() * scale), background};
    {
        TBitmapCanvas canvas{bitmap, scale};
        control.PaintTo(canvas);
    }
    return bitmap;
}

}  // namespace velmora
