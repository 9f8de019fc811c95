#include "desktop/trends/servers/trend_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kDefaultDurationFormat = "*d tt.zzz";
constexpr std::string_view kDefaultDateTimeFormat = "ddddd tt.zzz";
constexpr double kDefaultWindowDays = 20.0 / 24 / 60;
constexpr double kPaleShare = 0.65;   // of the way from a colour byte to white
constexpr double kWholeNoise = 5e-8;  // a fraction this small counts as none

constexpr std::array<TColor, kTrendBaseColorCount> kBaseColors{
    TColor{0x0000FF}, TColor{0x0080FF}, TColor{0x008000}, TColor{0xFFFF00}, TColor{0xFF0000},
    TColor{0xFF00FF}, TColor{0x800080}, TColor{0x000080}, TColor{0x8000FF}, TColor{0x008080},
    TColor{0x808000}, TColor{0xFF8060}, TColor{0x800000}, TColor{0x000060}, TColor{0x006060},
    TColor{0x004080}, TColor{0x606000}, TColor{0x600000}, TColor{0x600060}, TColor{0x808080},
    TColor{0x00FF00}, TColor{0x00FFFF}, TColor{0xC0C0C0}, TColor{0x000000}, TColor{0xFFFFFF},
};

constexpr std::array<TColor, 16> kStandardColors{
    TColor{0x000000}, TColor{0x000080}, TColor{0x008000}, TColor{0x008080}, TColor{0x800000}, TColor{0x800080},
    TColor{0x808000}, TColor{0x808080}, TColor{0xC0C0C0}, TColor{0x0000FF}, TColor{0x00FF00}, TColor{0x00FFFF},
    TColor{0xFF0000}, TColor{0xFF00FF}, TColor{0xFFFF00}, TColor{0xFFFFFF},
};

int CeilFine(double value) {
    const double whole = std::floor(value);
    return static_cast<int>(value - whole <= kWholeNoise ? whole : whole + 1);
}

std::uint8_t Paler(std::uint8_t byte, bool roundToNearest) {
    if (byte == 255) return byte;
    const double amount = (255 - byte) * kPaleShare;
    return static_cast<std::uint8_t>(byte +
                                     (roundToNearest ? static_cast<int>(std::nearbyint(amount)) : CeilFine(amount)));
}

std::array<TColor, kTrendBaseColorCount> BuildTrendGroupColors() {
    std::array<TColor, kTrendBaseColorCount> colors{};
    for (std::size_t i = 0; i < kBaseColors.size(); ++i) {
        const TRgb rgb = ColorToRGB(kBaseColors[i]);
        colors[i] = RgbColor(Paler(rgb.red, true), Paler(rgb.green, false), Paler(rgb.blue, false));
    }
    return colors;
}

std::vector<TColor> BuildChannelColors() {
    std::vector<TColor> colors(kBaseColors.begin(), kBaseColors.begin() + kTrendNewColorCount);
    for (const TColor color : kStandardColors) {
        if (std::ranges::find(colors, color) == colors.end()) colors.push_back(color);
    }
    return colors;
}

std::string TextOf(std::span<const std::string_view> table, int index) {
    if (index < 0 || index >= static_cast<int>(table.size())) return {};
    return std::string{table[static_cast<std::size_t>(index)]};
}

}  // namespace

std::string FormatTrendValue(int dataType, std::string_view format, double value) {
    switch (static_cast<TrendDataType>(dataType)) {
        case TrendDataType::Bool: return value == 0 ? "FALSE" : "TRUE";
        case TrendDataType::Dint:
        case TrendDataType::Int: {
            if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return FmtFloatToStr("", value);
            return std::to_string(static_cast<std::int64_t>(value));
        }
        case TrendDataType::Lreal:
        case TrendDataType::Real: return FmtFloatToStr(format, value);
        case TrendDataType::Time: return FmtTimeToStr(format.empty() ? kDefaultDurationFormat : format, value);
        case TrendDataType::DateAndTime:
            return FmtDateTimeToStr(format.empty() ? kDefaultDateTimeFormat : format, value);
    }
    return {};
}

double NextWholeSecond(double time) {
    DtRecord fields = DtDecodeDateTime(time);
    fields.second += 1;
    fields.millisecond = 0;
    return DtEncodeDateTime(fields);
}

TrendTimeWindow DefaultTimeWindow() {
    TrendTimeWindow window;
    window.current = DtGetUtcTime();
    window.end = NextWholeSecond(window.current);
    window.start = window.end - kDefaultWindowDays;
    return window;
}

std::span<const TColor> TrendBaseColors() {
    return kBaseColors;
}

std::span<const TColor> GetTrendGroupColors() {
    static const auto colors = BuildTrendGroupColors();
    return colors;
}

int IndexOfTrendGroupColor(TColor color) {
    const auto colors = GetTrendGroupColors();
    const auto found = std::ranges::find(colors, color);
    return found == colors.end() ? -1 : static_cast<int>(found - colors.begin());
}

std::span<const TColor> TrendChannelColors() {
    static const auto colors = BuildChannelColors();
    return colors;
}

TColor TrendChannelColor(int index) {
    const auto colors = TrendChannelColors();
    if (index < 0 || index >= static_cast<int>(colors.size())) return clBlack;
    return colors[static_cast<std::size_t>(index)];
}

std::string TrendStyleText(int style) {
    static constexpr std::string_view kTexts[] = {"Линейный"_cp, "Гистограмма"_cp, "Точечный"_cp};
    return TextOf(kTexts, style);
}

std::string GroupsModeText(int mode) {
    static constexpr std::string_view kTexts[] = {"Нет группировки"_cp, "По единицам измерения"_cp,
                                                  "По ТЕ-диапазону"_cp, "По ТЕ-диапазону и единицам измерения"_cp,
                                                  "Произвольная"_cp};
    return TextOf(kTexts, mode);
}

std::string ScaleModeText(int mode) {
    static constexpr std::string_view kTexts[] = {"Технические единицы"_cp, "Пользовательский"_cp,
                                                  "Автоматический выбор"_cp, "Нормированный 100%"_cp};
    return TextOf(kTexts, mode);
}

std::string LimitKindText(int kind) {
    static constexpr std::string_view kTexts[] = {""_cp, "Нижний аварийный предел"_cp,
                                                  "Нижний предупредительный предел"_cp,
                                                  "Верхний предупредительный предел"_cp, "Верхний аварийный предел"_cp};
    return kind < 1 ? std::string{} : TextOf(kTexts, kind);
}

}  // namespace velmora
