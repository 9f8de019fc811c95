// Fonts ready for drawing. Our text has 256 characters, so a face is a table of their glyphs and widths, and neither
// measuring nor drawing goes through a text layout.
#pragma once

#include <QRawFont>

#include "platform/controls/graphics/text_metrics.h"

namespace velmora {

struct FontFace {
    QRawFont font;
    std::array<quint32, TFontMetrics::kCharacterCount> glyphs{};
    TFontMetrics metrics;
};

// A face stays until ForgetFontFaces, which must come before the end of the application object.
const FontFace& FaceOf(const TFontData& font);
void ForgetFontFaces();

}  // namespace velmora
