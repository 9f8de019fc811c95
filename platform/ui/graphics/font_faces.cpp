#include "platform/ui/graphics/font_faces.h"

#include <QFontMetrics>
#include <map>
#include <tuple>

#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr TFontStyles kFaceStyles{TFontStyle::fsBold, TFontStyle::fsItalic};

using FaceKey = std::tuple<int, std::uint64_t, TFontPitch, std::string>;

std::map<FaceKey, FontFace, std::less<>>& Faces() {
    static std::map<FaceKey, FontFace, std::less<>> faces;
    return faces;
}

// Control characters show as blanks.
QString AllCharacters() {
    std::string all;
    for (int code = 0; code < TFontMetrics::kCharacterCount; ++code) all += static_cast<char>(std::max<int>(code, ' '));
    return ToQt(all);
}

FontFace MakeFace(const TFontData& data) {
    const QFont font = ToQt(data);
    FontFace face{.font = QRawFont::fromFont(font)};
    // A raw font borrows no glyphs from others.
    if (!face.font.supportsCharacter(cp1251::kFirstLetterCode) && !data.name.empty()) {
        TFontData fallback = data;
        fallback.name.clear();
        return MakeFace(fallback);
    }

    const QFontMetrics measures{font};
    face.metrics.height = measures.height();
    face.metrics.ascent = measures.ascent();
    const QList<quint32> glyphs = face.font.glyphIndexesForString(AllCharacters());
    const QList<QPointF> advances = face.font.advancesForGlyphIndexes(glyphs);
    for (int code = 0; code < std::min<qsizetype>(advances.size(), TFontMetrics::kCharacterCount); ++code) {
        face.glyphs[code] = glyphs[code];
        face.metrics.advances[code] = code == '\r' || code == '\n' ? 0 : qRound(advances[code].x());
    }
    return face;
}

}  // namespace

const FontFace& FaceOf(const TFontData& font) {
    const std::uint64_t style = (font.style & kFaceStyles).Bits();
    const auto key = std::tie(font.height, style, font.pitch, font.name);
    const auto found = Faces().find(key);
    return found != Faces().end() ? found->second : Faces().emplace(key, MakeFace(font)).first->second;
}

void ForgetFontFaces() {
    Faces().clear();
}

}  // namespace velmora
