// The smallest TrueType font that still draws a chosen set of glyphs, for embedding into a PDF file: the tables a
// reader needs to render, with the outline of every other glyph emptied so that the glyph indexes stay as they are.
// The tables come from an installed font; a damaged one gives no font rather than a read past its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The raw tables of a font, by their tags; cvt, fpgm and prep are the hinting programs and may be empty.
struct TrueTypeTables {
    std::string head, hhea, maxp, loca, glyf, hmtx, cvt, fpgm, prep;
};

// What a PDF font descriptor says of the font, in its own units.
struct TrueTypeMetrics {
    int unitsPerEm = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int ascent = 0, descent = 0;
    int glyphCount = 0;
};

std::optional<TrueTypeMetrics> ReadTrueTypeMetrics(const TrueTypeTables& tables);

// `used` is indexed by glyph; glyph 0 (the missing-glyph box) is always kept, and so are the parts of a composite
// glyph.
std::optional<std::string> TrueTypeSubset(const TrueTypeTables& tables, std::vector<bool> used);

}  // namespace velmora
