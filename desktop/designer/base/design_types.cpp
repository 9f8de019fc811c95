#include "desktop/designer/base/design_types.h"

#include <array>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct PlaceEntry {
    TPlace place;
    TAlignment alignment;
    TTextLayout layout;
};

constexpr PlaceEntry kPlaces[] = {
    {TPlace::pTopLeft, TAlignment::taLeftJustify, TTextLayout::tlTop},
    {TPlace::pTopCenter, TAlignment::taCenter, TTextLayout::tlTop},
    {TPlace::pTopRight, TAlignment::taRightJustify, TTextLayout::tlTop},
    {TPlace::pCenterLeft, TAlignment::taLeftJustify, TTextLayout::tlCenter},
    {TPlace::pCenter, TAlignment::taCenter, TTextLayout::tlCenter},
    {TPlace::pCenterRight, TAlignment::taRightJustify, TTextLayout::tlCenter},
    {TPlace::pBottomLeft, TAlignment::taLeftJustify, TTextLayout::tlBottom},
    {TPlace::pBottomCenter, TAlignment::taCenter, TTextLayout::tlBottom},
    {TPlace::pBottomRight, TAlignment::taRightJustify, TTextLayout::tlBottom},
};

const std::array<const char*, kQuarterCount> kQuarterNames = {"(Нет)"_cp, "90°"_cp, "180°"_cp, "270°"_cp};

// The last orientation, in tenths of a degree, of each quarter.
constexpr int kQuarterEnds[] = {450, 1350, 2250, 3150};

}  // namespace

TPlace AlignmentToPlace(TAlignment alignment, TTextLayout layout) {
    for (const PlaceEntry& row : kPlaces) {
        if (row.alignment == alignment && row.layout == layout) return row.place;
    }
    return TPlace::pCenter;
}

void PlaceToAlignment(TPlace place, TAlignment& alignment, TTextLayout& layout) {
    alignment = TAlignment::taLeftJustify;
    layout = TTextLayout::tlCenter;
    for (const PlaceEntry& row : kPlaces) {
        if (row.place != place) continue;
        alignment = row.alignment;
        layout = row.layout;
    }
}

int OrientationToQuarter(int orientation) {
    int angle = orientation % kFullTurn;
    if (angle < 0) angle += kFullTurn;
    for (int quarter = 0; quarter < kQuarterCount; ++quarter) {
        if (angle <= kQuarterEnds[quarter]) return quarter;
    }
    return 0;
}

int QuarterToOrientation(int quarter) {
    constexpr int kQuarterTurn = 900;
    return quarter >= 1 && quarter < kQuarterCount ? quarter * kQuarterTurn : 0;
}

void GetQuarterNames(const std::function<void(const std::string&)>& proc) {
    for (const char* name : kQuarterNames) proc(name);
}

std::string QuarterToText(int quarter) {
    return quarter >= 0 && quarter < kQuarterCount ? kQuarterNames[quarter] : "";
}

std::optional<int> QuarterFromText(std::string_view text) {
    for (int quarter = 0; quarter < kQuarterCount; ++quarter) {
        if (EqualsNoCase(text, kQuarterNames[quarter])) return quarter;
    }
    return std::nullopt;
}

}  // namespace velmora
