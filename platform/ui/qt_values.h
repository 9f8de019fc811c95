// Conversions between our values and Qt's. Text is CP1251 on our side.
// ToQt and FromQt are overloaded for every pair.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <string>
#include <string_view>

#include "platform/components/values/cursor.h"
#include "platform/components/values/font.h"
#include "platform/controls/graphics/bitmap.h"

namespace velmora {

QString ToQt(std::string_view text);
std::string FromQt(const QString& text);

inline QPoint ToQt(TPoint point) {
    return {point.x, point.y};
}
inline TPoint FromQt(QPoint point) {
    return {point.x(), point.y()};
}
inline QRect ToQt(const TRect& rect) {
    return {rect.left, rect.top, rect.Width(), rect.Height()};
}
inline TRect FromQt(const QRect& rect) {
    return TRect::At(FromQt(rect.topLeft()), {rect.width(), rect.height()});
}

// clNone is transparent.
QColor ToQt(TColor color);
TColor FromQt(const QColor& color);

// The colour and the orientation are not part of a QFont.
QFont ToQt(const TFontData& font);
QCursor ToQt(TCursor cursor);

QImage ToQt(const TBitmap& bitmap);
TBitmap FromQt(const QImage& image);
// Shares the bitmap's pixels, and must not outlive them.
QImage ViewOf(const TBitmap& bitmap);

}  // namespace velmora
