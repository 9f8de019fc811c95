#include "platform/ui/graphics/qt_ink.h"

#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kHatchSide = 8;

QList<qreal> DashesOf(TPenStyle style) {
    const std::span<const int> dashes = PenDashes(style);
    return {dashes.begin(), dashes.end()};
}

bool IsOnHatch(TBrushStyle style, int x, int y) {
    const bool horizontal = y == kHatchSide / 2;
    const bool vertical = x == kHatchSide / 2;
    const bool falling = x == y;
    const bool rising = x + y == kHatchSide - 1;
    switch (style) {
        case TBrushStyle::bsHorizontal: return horizontal;
        case TBrushStyle::bsVertical: return vertical;
        case TBrushStyle::bsFDiagonal: return falling;
        case TBrushStyle::bsBDiagonal: return rising;
        case TBrushStyle::bsCross: return horizontal || vertical;
        default: return falling || rising;
    }
}

QImage HatchOf(const TBrush& brush) {
    QImage cell{kHatchSide, kHatchSide, QImage::Format_ARGB32};
    for (int y = 0; y < kHatchSide; ++y) {
        for (int x = 0; x < kHatchSide; ++x) {
            cell.setPixelColor(x, y,
                               ToQt(IsOnHatch(brush.style, x, y) ? brush.color : brush.background, brush.opacity));
        }
    }
    return cell;
}

}  // namespace

QColor ToQt(TColor color, std::uint8_t opacity) {
    QColor converted = ToQt(color);
    if (opacity != kOpaque && color != clNone) converted.setAlpha(opacity);
    return converted;
}

QPen ToQt(const TPen& pen) {
    constexpr Qt::PenCapStyle kCaps[] = {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
    constexpr Qt::PenJoinStyle kJoins[] = {Qt::RoundJoin, Qt::MiterJoin, Qt::BevelJoin};
    if (!pen.Draws()) return Qt::NoPen;
    QPen converted{ToQt(pen.color, pen.opacity)};
    converted.setWidthF(std::max(pen.width, 1));
    converted.setCapStyle(kCaps[static_cast<int>(pen.cap)]);
    converted.setJoinStyle(kJoins[static_cast<int>(pen.join)]);
    converted.setDashPattern(DashesOf(pen.style));
    return converted;
}

QBrush ToQt(const TBrush& brush) {
    if (!brush.Draws()) return Qt::NoBrush;
    if (brush.pattern) return ViewOf(*brush.pattern);
    return IsPlain(brush) ? QBrush{ToQt(brush.color, brush.opacity)} : QBrush{HatchOf(brush)};
}

QPainter::CompositionMode ToQt(TPenMode mode) {
    switch (mode) {
        case TPenMode::pmXor: return QPainter::RasterOp_SourceXorDestination;
        case TPenMode::pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
        case TPenMode::pmNot: return QPainter::RasterOp_NotDestination;
        default: return QPainter::CompositionMode_SourceOver;
    }
}

}  // namespace velmora
