// The small vocabulary that elements, the designer and the parameter dialogs share: the nine places of a box, turns
// and flips, and the quarter turns of a font.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/controls/graphics/text_metrics.h"

namespace velmora {

VELMORA_ENUM(TPlace, pTopLeft, pTopCenter, pTopRight, pCenterLeft, pCenter, pCenterRight, pBottomLeft, pBottomCenter,
             pBottomRight);
VELMORA_ENUM(TRotateType, rNone, rClockWise, rCounterClockWise);
VELMORA_ENUM(TFlipType, fNone, fHorz, fVert);

inline constexpr int kQuarterCount = 4;
// Tenths of a degree in a full turn.
inline constexpr int kFullTurn = 3600;

// pCenter for a pair that names no place.
TPlace AlignmentToPlace(TAlignment alignment, TTextLayout layout);
// (taLeftJustify, tlCenter) for a value that is no place.
void PlaceToAlignment(TPlace place, TAlignment& alignment, TTextLayout& layout);
// 0 to 3; a turn of up to 45 degrees either way counts as none.
int OrientationToQuarter(int orientation);
int QuarterToOrientation(int quarter);
void GetQuarterNames(const std::function<void(const std::string&)>& proc);
// Empty for a quarter out of range.
std::string QuarterToText(int quarter);
// Ignores letter case.
std::optional<int> QuarterFromText(std::string_view text);

// The column (0 left, 1 centre, 2 right) and the row (0 top, 1 centre, 2 bottom) of a place.
constexpr int PlaceColumn(TPlace place) {
    return static_cast<int>(place) % 3;
}
constexpr int PlaceRow(TPlace place) {
    return static_cast<int>(place) / 3;
}

}  // namespace velmora
