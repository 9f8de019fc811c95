#include <cmath>
#include <optional>
#include <utility>

#include "core/format/formats.h"
#include "core/format/picture.h"
#include "core/text/printf.h"

namespace velmora {
namespace {

constexpr double kSmallestNonZero = 1e-15;
constexpr double kLargestFixed = 1e17;

enum SectionIndex { kPositiveSection, kNegativeSection, kZeroSection };

// The digit placeholders of a section.
struct Positions {
    std::size_t integers = 0;
    std::size_t optionalIntegers = 0;
    std::size_t decimals = 0;
    std::size_t optionalDecimals = 0;
};

struct NumberText {
    std::string integer;   // with the sign
    std::string fraction;  // from the decimal separator on
};

bool IsPlaceholder(char letter) {
    return letter == '0' || letter == '#';
}

std::optional<std::string_view> FindSection(std::string_view picture, int index) {
    std::string_view section = picture;
    while (!picture.empty()) {
        if (TakePictureToken(picture).letter != ';') continue;
        if (index-- == 0) return section.substr(0, section.size() - picture.size() - 1);
        section = picture;
    }
    return index == 0 ? std::optional{section} : std::nullopt;
}

Positions CountPositions(std::string_view section) {
    Positions positions;
    if (section.starts_with('.')) positions.integers = positions.optionalIntegers = 1;
    for (bool pastPoint = false; !section.empty();) {
        const char letter = TakePictureToken(section).letter;
        pastPoint = pastPoint || letter == '.';
        if (!IsPlaceholder(letter)) continue;
        if (pastPoint) {
            ++positions.decimals;
            positions.optionalDecimals = letter == '#' ? positions.optionalDecimals + 1 : 0;
        } else {
            if (letter == '#' && positions.optionalIntegers == positions.integers) ++positions.optionalIntegers;
            ++positions.integers;
        }
    }
    return positions;
}

NumberText FixedForm(double magnitude, const Positions& positions, char decimalSeparator) {
    const std::string printed = StrPrintf("%.*f", positions.decimals, magnitude);
    const std::size_t point = std::min(printed.find('.'), printed.size());

    std::string integer = printed.substr(0, point);
    integer.insert(0, positions.integers - std::min(positions.integers, integer.size()), '0');
    integer.erase(0, std::min(integer.find_first_not_of('0'), positions.optionalIntegers));

    std::string decimals = printed.substr(std::min(point + 1, printed.size()));
    while (decimals.size() > positions.decimals - positions.optionalDecimals && decimals.back() == '0') {
        decimals.pop_back();
    }
    return {.integer = integer, .fraction = decimals.empty() ? decimals : decimalSeparator + decimals};
}

std::string FillSection(std::string_view section, NumberText number) {
    std::string output;
    std::size_t written = 0;  // of the fraction
    for (bool pastPoint = false; !section.empty();) {
        const PictureToken token = TakePictureToken(section);
        const bool isPoint = token.letter == '.' && !pastPoint;
        if (!isPoint && !IsPlaceholder(token.letter)) {
            output += token.text;
            continue;
        }
        pastPoint = pastPoint || isPoint;
        output += std::exchange(number.integer, {});
        if (pastPoint && written < number.fraction.size()) output += number.fraction[written++];
    }
    return output;
}

}  // namespace

std::string FmtFloatToStrEx(std::string_view picture, double value, const FmtLocaleInfo& settings) {
    if (std::fabs(value) < kSmallestNonZero) value = 0;
    const double magnitude = std::fabs(value);

    const SectionIndex index = value < 0 ? kNegativeSection : value == 0 ? kZeroSection : kPositiveSection;
    const std::optional<std::string_view> own = FindSection(picture, index);
    const std::string_view section = own && !own->empty() ? *own : *FindSection(picture, kPositiveSection);

    NumberText number = !section.empty() && magnitude <= kLargestFixed
                            ? FixedForm(magnitude, CountPositions(section), settings.decimalSeparator)
                            : NumberText{.integer = StrPrintf("%.15g", magnitude)};
    if (value < 0 && !own) number.integer.insert(0, 1, '-');
    return section.empty() ? number.integer : FillSection(section, std::move(number));
}

}  // namespace velmora
