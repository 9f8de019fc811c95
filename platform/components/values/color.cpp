#include "platform/components/values/color.h"

#include <algorithm>

namespace velmora {
namespace {

struct NamedColor {
    TColor color;
    std::string_view name;
    std::int32_t shownAs = static_cast<std::int32_t>(color);
};

constexpr NamedColor kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar", 0xC8C8C8},
    {clBackground, "clBackground", 0x303030},
    {clActiveCaption, "clActiveCaption", 0xD1B499},
    {clInactiveCaption, "clInactiveCaption", 0xDBCDBF},
    {clMenu, "clMenu", 0xF0F0F0},
    {clWindow, "clWindow", 0xFFFFFF},
    {clWindowFrame, "clWindowFrame", 0x646464},
    {clMenuText, "clMenuText", 0x000000},
    {clWindowText, "clWindowText", 0x000000},
    {clCaptionText, "clCaptionText", 0x000000},
    {clActiveBorder, "clActiveBorder", 0xB4B4B4},
    {clInactiveBorder, "clInactiveBorder", 0xFCF7F4},
    {clAppWorkSpace, "clAppWorkSpace", 0xABABAB},
    {clHighlight, "clHighlight", 0xD77800},
    {clHighlightText, "clHighlightText", 0xFFFFFF},
    {clBtnFace, "clBtnFace", 0xF0F0F0},
    {clBtnShadow, "clBtnShadow", 0xA0A0A0},
    {clGrayText, "clGrayText", 0x6D6D6D},
    {clBtnText, "clBtnText", 0x000000},
    {clInactiveCaptionText, "clInactiveCaptionText", 0x000000},
    {clBtnHighlight, "clBtnHighlight", 0xFFFFFF},
    {cl3DDkShadow, "cl3DDkShadow", 0x696969},
    {cl3DLight, "cl3DLight", 0xE3E3E3},
    {clInfoText, "clInfoText", 0x000000},
    {clInfoBk, "clInfoBk", 0xE1FFFF},
    {clHotLight, "clHotLight", 0xCC6600},
    {clGradientActiveCaption, "clGradientActiveCaption", 0xEAD1B9},
    {clGradientInactiveCaption, "clGradientInactiveCaption", 0xF2E4D7},
    {clMenuHighlight, "clMenuHighlight", 0xD77800},
    {clMenuBar, "clMenuBar", 0xF0F0F0},
};

TypeInfo MakeColorType() {
    TypeInfo type = DescribeType(TypeTag<std::int32_t>{});
    type.name = "TColor";
    for (const NamedColor& entry : kColors) type.names.push_back({static_cast<std::int32_t>(entry.color), entry.name});
    return type;
}

}  // namespace

TRgb ColorToRGB(TColor color) {
    auto bits = static_cast<std::int32_t>(color);
    if (bits < 0) {
        const auto* const entry = std::ranges::find(kColors, color, &NamedColor::color);
        bits = entry != std::end(kColors) ? entry->shownAs : 0;
    }
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16)};
}

TColor AdjustColorBrightness(TColor color, int delta) {
    const auto adjusted = [delta](std::int64_t part) {
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>(part + delta, 0, UINT8_MAX));
    };
    const TRgb rgb = ColorToRGB(color);
    return RgbColor(adjusted(rgb.red), adjusted(rgb.green), adjusted(rgb.blue));
}

const TypeInfo& DescribeType(TypeTag<TColor>) {
    static const TypeInfo type = MakeColorType();
    return type;
}

}  // namespace velmora
