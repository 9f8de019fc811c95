// Our pens and brushes as Qt's.
// A pattern brush shares its bitmap's pixels, and must not outlive them.
#pragma once

#include <QPainter>

#include "platform/controls/graphics/ink.h"

namespace velmora {

QColor ToQt(TColor color, std::uint8_t opacity);
QPen ToQt(const TPen& pen);
QBrush ToQt(const TBrush& brush);
QPainter::CompositionMode ToQt(TPenMode mode);

// One colour or nothing, as against a hatch or a pattern.
inline bool IsPlain(const TBrush& brush) {
    return brush.style == TBrushStyle::bsClear || (brush.style == TBrushStyle::bsSolid && !brush.pattern);
}

}  // namespace velmora
