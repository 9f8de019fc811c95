// Format: "%[index:][-][width][.precision]type" with the types d, u, x, s, e, f, g and n in either letter case.
// Arguments carry their types, so a pattern that a user typed is safe: a mismatch throws EConvertError.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/base/format_settings.h"

namespace velmora {

// One argument. It only views a text, so it must not outlive the call.
class FormatArg {
public:
    struct Integer {
        std::uint64_t bits;  // as %u and %x show it: 32 bits wide unless the argument had 64
        std::uint64_t magnitude;
        bool negative;
    };
    using Storage = std::variant<Integer, double, char, std::string_view>;

    template <std::integral T>
    FormatArg(T number) : value_{MakeInteger(+number)} {}
    template <class T>
    requires std::is_enum_v<T> FormatArg(T number)
        : value_{MakeInteger(+static_cast<std::underlying_type_t<T>>(number))} {}
    template <std::floating_point T>
    FormatArg(T number) : value_{static_cast<double>(number)} {}
    template <std::convertible_to<std::string_view> T>
    FormatArg(const T& text) : value_{static_cast<std::string_view>(text)} {}
    FormatArg(char character) : value_{character} {}

    const Storage& Value() const { return value_; }

private:
    template <class T>
    static Integer MakeInteger(T number) {
        const auto bits = static_cast<std::make_unsigned_t<T>>(number);
        const bool negative = number < T{1} && number != 0;
        return {.bits = bits, .magnitude = negative ? 0 - bits : bits, .negative = negative};
    }

    Storage value_;
};

// A precision is the least number of digits for d, u and x, the decimals for f and n (2 unless told), the
// significant digits for e and g (15), and the greatest length for s. "*" takes a number from the arguments.
std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args,
                       const TFormatSettings& settings = FormatSettings());

template <class... Args>
std::string Format(const TFormatSettings& settings, std::string_view pattern, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatArgs(pattern, list, settings);
}

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return Format(FormatSettings(), pattern, args...);
}

}  // namespace velmora
