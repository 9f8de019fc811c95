// printf formatting that knows its arguments' types; a format that does not suit them does not compile.
// %s takes a string, a string_view, a C string, a record's char field or a path (shown in CP1251); %d %u %X %c take any
// integer, bool or enum, so length modifiers are not needed; %f %g %e take a float. The decimal separator is always
// '.'.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/os/export.h"

namespace velmora {

// One argument with its type erased. It only refers to a text, so it must not outlive the call.
struct PrintfArgument {
    enum class Kind : std::uint8_t { Integer, Float, Text, Path, Pointer };

    Kind kind = Kind::Integer;
    bool wide = false;  // an integer of 64 bits; all others count as 32 bits, as they do for printf
    std::uint64_t bits = 0;
    double real = 0;
    std::string_view text{};
};

namespace printf_detail {

using Kind = PrintfArgument::Kind;

// A conversion as it follows its '%'.
struct Conversion {
    std::string_view flags;
    std::string_view width;      // digits or "*"
    std::string_view precision;  // likewise, with the leading dot
    char letter = '\0';          // '\0' when the format ends too early
};

constexpr std::string_view TakeRun(std::string_view& text, std::string_view characters) {
    const std::string_view run = text.substr(0, text.find_first_not_of(characters));
    text.remove_prefix(run.size());
    return run;
}

constexpr Conversion TakeConversion(std::string_view& format) {
    Conversion conversion;
    conversion.flags = TakeRun(format, "-+ #0");
    conversion.width = TakeRun(format, "*0123456789");
    conversion.precision = TakeRun(format, ".*0123456789");
    TakeRun(format, "hlLjzt");
    if (!format.empty()) {
        conversion.letter = format.front();
        format.remove_prefix(1);
    }
    return conversion;
}

constexpr bool Suits(char letter, Kind kind) {
    switch (kind) {
        case Kind::Integer: return std::string_view{"diuoxXc"}.find(letter) != std::string_view::npos;
        case Kind::Float: return std::string_view{"fFeEgG"}.find(letter) != std::string_view::npos;
        case Kind::Text:
        case Kind::Path: return letter == 's';
        case Kind::Pointer: return letter == 'p';
    }
    return false;
}

constexpr bool Suits(std::string_view format, std::span<const Kind> kinds) {
    std::size_t used = 0;
    const auto take = [&](char letter) { return used < kinds.size() && Suits(letter, kinds[used++]); };
    // Not find(): under the undefined-behaviour sanitizer g++ cannot evaluate it on a _cp literal.
    while (!format.empty()) {
        const char character = format.front();
        format.remove_prefix(1);
        if (character != '%') continue;
        const Conversion conversion = TakeConversion(format);
        if (conversion.letter == '%') continue;
        if (conversion.width == "*" && !take('d')) return false;
        if (conversion.precision == ".*" && !take('d')) return false;
        if (!take(conversion.letter)) return false;
    }
    return used == kinds.size();
}

template <class T>
consteval Kind KindOf() {
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return Kind::Integer;
    } else if constexpr (std::is_floating_point_v<T>) {
        return Kind::Float;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return Kind::Text;
    } else if constexpr (requires(const T& path) { path.native(); }) {
        return Kind::Path;
    } else {
        static_assert(std::is_pointer_v<T>, "this type cannot be printed");
        return Kind::Pointer;
    }
}

template <class T>
std::string_view TextOf(const T& value) {
    if constexpr (std::is_bounded_array_v<T>) {
        const std::string_view field{value, std::extent_v<T>};
        return field.substr(0, field.find('\0'));
    } else if constexpr (std::is_pointer_v<T>) {
        return value ? value : "(null)";
    } else {
        return value;
    }
}

template <class T>
PrintfArgument Erase(const T& value) {
    constexpr Kind kind = KindOf<T>();
    if constexpr (kind == Kind::Integer) {
        return {.kind = kind, .wide = sizeof(T) > sizeof(int), .bits = static_cast<std::uint64_t>(value)};
    } else if constexpr (kind == Kind::Float) {
        return {.kind = kind, .real = static_cast<double>(value)};
    } else if constexpr (kind == Kind::Text) {
        return {.kind = kind, .text = TextOf(value)};
    } else if constexpr (kind == Kind::Path) {
        return {.kind = kind, .text = value.native()};
    } else {
        return {.kind = kind, .bits = reinterpret_cast<std::uintptr_t>(value)};
    }
}

// Never defined: the compiler names it in its complaint.
void FormatDoesNotSuitItsArguments();

}  // namespace printf_detail

// A format known only at run time, such as one from a table. A conversion that does not suit its argument prints "?".
struct RuntimeFormat {
    std::string_view text;
};

template <class... Args>
class CheckedFormat {
public:
    template <std::convertible_to<std::string_view> Text>
    consteval CheckedFormat(const Text& text) : text_{text} {
        constexpr std::array<PrintfArgument::Kind, sizeof...(Args)> kinds{printf_detail::KindOf<Args>()...};
        if (!printf_detail::Suits(text_, kinds)) printf_detail::FormatDoesNotSuitItsArguments();
    }
    constexpr CheckedFormat(RuntimeFormat format) : text_{format.text} {}

    constexpr std::string_view Text() const { return text_; }

private:
    std::string_view text_;
};

// The format parameter of a printf-like function: `void Warn(PrintfFormat<Args...> format, const Args&... args)`.
template <class... Args>
using PrintfFormat = CheckedFormat<std::type_identity_t<Args>...>;

template <class... Args>
std::array<PrintfArgument, sizeof...(Args)> PrintfArguments(const Args&... args) {
    return {printf_detail::Erase(args)...};
}

// Writes as much as fits, without a NUL, and returns the length of the whole text.
VELMORA_API std::size_t PrintfInto(std::span<char> buffer, std::string_view format,
                                   std::span<const PrintfArgument> arguments);
VELMORA_API std::string StrPrintfList(std::string_view format, std::span<const PrintfArgument> arguments);

template <class... Args>
std::string StrPrintf(PrintfFormat<Args...> format, const Args&... args) {
    return StrPrintfList(format.Text(), PrintfArguments(args...));
}

}  // namespace velmora
