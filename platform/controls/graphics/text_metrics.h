// Measuring CP1251 text, inside a paint or outside. Every character has a whole width and there is no kerning.
// In a program without a display everything measures 0: ask CanMeasureText before laying out.
#pragma once

#include <array>
#include <string_view>

#include "platform/components/values/font.h"
#include "platform/controls/geometry.h"

namespace velmora {

VELMORA_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);
VELMORA_ENUM(TTextLayout, tlTop, tlCenter, tlBottom);

// Of the unrotated font.
struct TFontMetrics {
    static constexpr int kCharacterCount = 256;

    int height = 0;  // of a line
    int ascent = 0;
    std::array<int, kCharacterCount> advances{};

    int Advance(char character) const { return advances[static_cast<unsigned char>(character)]; }
    int TextWidth(std::string_view text) const;
    TSize TextExtent(std::string_view text) const { return {TextWidth(text), height}; }
    // How many leading characters fit into the width. It looks no further than those.
    int TextFit(std::string_view text, int width) const;
};

bool CanMeasureText();
// Stays valid while the application runs.
const TFontMetrics& FontMetrics(const TFontData& font);

}  // namespace velmora
