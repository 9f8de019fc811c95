// Pens and brushes as plain values, and the enumerations that stored elements publish for them.
// A pen or brush of the colour clNone draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/components/values/color.h"

namespace velmora {

class TBitmap;

VELMORA_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear);
VELMORA_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross);

namespace pen_dashes {
inline constexpr int kDash[] = {18, 6};
inline constexpr int kDot[] = {3, 3};
inline constexpr int kDashDot[] = {9, 6, 3, 6};
inline constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
}  // namespace pen_dashes

// Dash, gap, dash, ... in pen widths; none for a solid line or none at all.
constexpr std::span<const int> PenDashes(TPenStyle style) {
    switch (style) {
        case TPenStyle::psDash: return pen_dashes::kDash;
        case TPenStyle::psDot: return pen_dashes::kDot;
        case TPenStyle::psDashDot: return pen_dashes::kDashDot;
        case TPenStyle::psDashDotDot: return pen_dashes::kDashDotDot;
        default: return {};
    }
}

enum class TPenCap : std::uint8_t { Round, Square, Flat };
enum class TPenJoin : std::uint8_t { Round, Miter, Bevel };
// The inverting modes apply to the outline and the fill of a shape, and only on pixel targets.
enum class TPenMode : std::uint8_t { pmCopy, pmXor, pmNotXor, pmNot };

inline constexpr std::uint8_t kOpaque = 255;

struct TPen {
    TColor color = clBlack;
    int width = 1;
    TPenStyle style = TPenStyle::psSolid;
    TPenCap cap = TPenCap::Round;
    TPenJoin join = TPenJoin::Round;  // rectangles always have sharp corners
    TPenMode mode = TPenMode::pmCopy;
    std::uint8_t opacity = kOpaque;

    bool Draws() const { return style != TPenStyle::psClear && color != clNone; }
    bool operator==(const TPen&) const = default;
};

// Hatches and patterns are anchored at the canvas's origin.
struct TBrush {
    TColor color = clWhite;  // of a hatch: that of its lines
    TBrushStyle style = TBrushStyle::bsSolid;
    TColor background = clNone;  // between the lines of a hatch
    std::uint8_t opacity = kOpaque;
    std::shared_ptr<const TBitmap> pattern{};  // repeated in place of the colour

    bool Draws() const { return style != TBrushStyle::bsClear && (color != clNone || pattern); }
    bool operator==(const TBrush&) const = default;
};

inline constexpr TPen kNoPen{.style = TPenStyle::psClear};
inline const TBrush kNoBrush{.style = TBrushStyle::bsClear};

}  // namespace velmora
