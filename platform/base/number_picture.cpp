#include "platform/base/number_picture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/base/number_text.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr double kZeroBelow = 1e-15;
constexpr double kGeneralAbove = 1e17;

enum class Role { Literal, WholeDigit, Point, Decimal, Exponent };

struct Token {
    Role role;
    char character;
};

// One of a picture's up to three sections.
struct Section {
    std::vector<Token> tokens;
    int wholePositions = 0;
    int wholeRequired = 0;
    int decimalPositions = 0;
    int decimalsRequired = 0;
    bool hasPoint = false;
    bool grouped = false;
    bool scientific = false;
    bool exponentPlus = false;
    int exponentDigits = 0;
};

struct NumberParts {
    std::string whole;
    std::string decimals;
    int exponent = 0;
};

void AddPlaceholder(Section& section, char placeholder) {
    if (section.hasPoint) {
        ++section.decimalPositions;
        if (placeholder == '0') section.decimalsRequired = section.decimalPositions;
    } else {
        ++section.wholePositions;
        if (placeholder == '0' || section.wholeRequired > 0) ++section.wholeRequired;
    }
    section.tokens.push_back({section.hasPoint ? Role::Decimal : Role::WholeDigit, placeholder});
}

// `rest` starts at the sign that follows the letter.
void AddExponent(Section& section, char letter, std::string_view& rest) {
    const std::size_t length = std::min(rest.find_first_not_of('0', 1), rest.size());
    section.scientific = true;
    section.exponentPlus = rest.front() == '+';
    section.exponentDigits = static_cast<int>(length) - 1;
    section.tokens.push_back({Role::Exponent, letter});
    rest.remove_prefix(length);
}

void AddQuoted(Section& section, char quote, std::string_view& rest) {
    const std::string_view text = rest.substr(0, rest.find(quote));
    for (const char c : text) section.tokens.push_back({Role::Literal, c});
    rest.remove_prefix(std::min(text.size() + 1, rest.size()));
}

std::vector<Section> ParseSections(std::string_view rest) {
    std::vector<Section> sections(1);
    while (!rest.empty()) {
        Section& section = sections.back();
        const char c = rest.front();
        rest.remove_prefix(1);
        if (c == ';') {
            sections.emplace_back();
        } else if (c == '"' || c == '\'') {
            AddQuoted(section, c, rest);
        } else if (c == '0' || c == '#') {
            AddPlaceholder(section, c);
        } else if (c == '.' && !section.hasPoint) {
            section.hasPoint = true;
            section.tokens.push_back({Role::Point, c});
        } else if (c == ',') {
            section.grouped = true;
        } else if (ToUpperAscii(c) == 'E' && (rest.starts_with('+') || rest.starts_with('-'))) {
            AddExponent(section, c, rest);
        } else {
            section.tokens.push_back({Role::Literal, c});
        }
    }
    return sections;
}

NumberParts RoundToPositions(const Section& section, double magnitude) {
    if (section.scientific) {
        const int whole = std::max(section.wholePositions, 1);
        const auto [digits, exponent] = SignificantDigits(magnitude, whole + section.decimalPositions);
        const std::string padded = PadRight(digits, whole, '0');
        return {padded.substr(0, whole), padded.substr(whole), magnitude == 0 ? 0 : exponent - whole + 1};
    }
    const std::string text = FloatToFixed(magnitude, section.decimalPositions, InvariantFormatSettings());
    const std::size_t point = text.find('.');
    return {text.substr(0, point), point == std::string::npos ? "" : text.substr(point + 1), 0};
}

NumberParts SplitNumber(const Section& section, double magnitude, const TFormatSettings& settings) {
    if (magnitude > kGeneralAbove && !section.scientific) return {FloatToStr(magnitude, settings), "", 0};
    NumberParts parts = RoundToPositions(section, magnitude);
    parts.whole.erase(0, parts.whole.find_first_not_of('0'));
    parts.whole = PadLeft(parts.whole, section.wholeRequired, '0');
    if (section.grouped) parts.whole = GroupThousands(parts.whole, settings.thousandSeparator);
    parts.decimals = PadRight(TrimRightChar(parts.decimals, '0'), section.decimalsRequired, '0');
    return parts;
}

std::string ExponentText(const Section& section, int exponent) {
    const char* const plus = section.exponentPlus ? "+" : "";
    return (exponent < 0 ? "-" : plus) + PadLeft(std::to_string(std::abs(exponent)), section.exponentDigits, '0');
}

std::string Write(const Section& section, double value, const TFormatSettings& settings) {
    NumberParts parts = SplitNumber(section, std::abs(value), settings);
    const bool showsOnlyZeros = (parts.whole + parts.decimals).find_first_of("123456789") == std::string::npos;
    if (value < 0 && !showsOnlyZeros) parts.whole.insert(0, "-");

    std::string out;
    std::size_t decimal = 0;
    for (const Token& token : section.tokens) {
        // The whole part goes out in one piece, at the first position of any kind.
        if (token.role != Role::Literal) out += std::exchange(parts.whole, {});
        if (token.role == Role::Literal) out += token.character;
        if (token.role == Role::Point && !parts.decimals.empty()) out += settings.decimalSeparator;
        if (token.role == Role::Decimal && decimal < parts.decimals.size()) out += parts.decimals[decimal++];
        if (token.role == Role::Exponent) out += token.character + ExponentText(section, parts.exponent);
    }
    return out;
}

}  // namespace

std::string FormatFloat(std::string_view picture, double value, const TFormatSettings& settings) {
    if (!std::isfinite(value)) return FloatToStr(value, settings);
    if (std::abs(value) < kZeroBelow) value = 0;

    const std::vector<Section> sections = ParseSections(picture);
    const auto has = [&](std::size_t index) { return index < sections.size() && !sections[index].tokens.empty(); };
    if (value < 0 && has(1)) return Write(sections[1], -value, settings);
    if (value == 0 && has(2)) return Write(sections[2], 0, settings);
    return has(0) ? Write(sections[0], value, settings) : FloatToStr(value, settings);
}

}  // namespace velmora
