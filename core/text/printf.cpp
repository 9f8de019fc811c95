#include "core/text/printf.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using Kind = PrintfArgument::Kind;
using printf_detail::Conversion;

constexpr int kMaxWidth = 4096;
constexpr int kDefaultDecimals = 6;
constexpr int kMaxDecimals = 400;
constexpr std::size_t kMaxIntegerPart = 320;  // of the largest double

// Counts all that is written, and keeps what fits.
class Output {
public:
    explicit Output(std::span<char> buffer) : buffer_{buffer} {}

    std::size_t Length() const { return length_; }

    void Put(std::string_view text) {
        const std::span<char> room = Room(text.size());
        std::copy_n(text.begin(), room.size(), room.begin());
    }
    void Repeat(char character, std::size_t count) { std::ranges::fill(Room(count), character); }

private:
    std::span<char> Room(std::size_t wanted) {
        const std::span<char> rest = buffer_.subspan(std::min(length_, buffer_.size()));
        length_ += wanted;
        return rest.first(std::min(wanted, rest.size()));
    }

    std::span<char> buffer_;
    std::size_t length_ = 0;
};

class Arguments {
public:
    explicit Arguments(std::span<const PrintfArgument> all) : rest_{all} {}

    // Null when none is left or the next one does not suit the letter.
    const PrintfArgument* Take(char letter) {
        if (rest_.empty()) return nullptr;
        const PrintfArgument& next = rest_.front();
        rest_ = rest_.subspan(1);
        return printf_detail::Suits(letter, next.kind) ? &next : nullptr;
    }

    int TakeCount(std::string_view digitsOrStar) {
        int count = 0;
        if (digitsOrStar != "*") {
            std::from_chars(digitsOrStar.begin(), digitsOrStar.end(), count);
        } else if (const PrintfArgument* argument = Take('d')) {
            count = static_cast<int>(argument->bits);
        }
        return count;
    }

private:
    std::span<const PrintfArgument> rest_;
};

struct Field {
    bool Has(char flag) const { return flags.find(flag) != std::string_view::npos; }
    bool IsUpperCase() const { return letter == ToUpperAscii(letter); }
    std::string_view Sign(bool negative) const { return negative ? "-" : Has('+') ? "+" : Has(' ') ? " " : ""; }

    std::string_view flags;
    char letter = '\0';
    std::size_t width = 0;
    bool alignLeft = false;
    int precision = -1;  // negative: not given
};

Field TakeField(const Conversion& conversion, Arguments& arguments) {
    Field field{.flags = conversion.flags, .letter = conversion.letter};
    const int width = std::clamp(arguments.TakeCount(conversion.width), -kMaxWidth, kMaxWidth);
    field.width = std::abs(width);
    field.alignLeft = width < 0 || field.Has('-');
    if (!conversion.precision.empty()) field.precision = arguments.TakeCount(conversion.precision.substr(1));
    return field;
}

std::size_t Shortfall(std::size_t length, std::size_t wanted) {
    return wanted - std::min(length, wanted);
}

void PutPadded(Output& out, const Field& field, std::string_view prefix, std::size_t zeros, std::string_view body) {
    const std::size_t blanks = Shortfall(prefix.size() + zeros + body.size(), field.width);
    if (!field.alignLeft) out.Repeat(' ', blanks);
    out.Put(prefix);
    out.Repeat('0', zeros);
    out.Put(body);
    if (field.alignLeft) out.Repeat(' ', blanks);
}

std::size_t ZerosToWidth(const Field& field, std::size_t length) {
    return field.Has('0') && !field.alignLeft ? Shortfall(length, field.width) : 0;
}

std::string_view InFieldCase(const Field& field, char* first, char* last) {
    if (field.IsUpperCase()) std::transform(first, last, first, [](char c) { return ToUpperAscii(c); });
    return {first, last};
}

void PutText(Output& out, const Field& field, std::string_view text) {
    PutPadded(out, field, {}, 0, field.precision < 0 ? text : text.substr(0, field.precision));
}

void PutDigits(Output& out, const Field& field, std::string_view prefix, std::uint64_t magnitude, int base) {
    std::array<char, 24> buffer;
    char* end = std::to_chars(buffer.begin(), buffer.end(), magnitude, base).ptr;
    if (magnitude == 0 && field.precision == 0) end = buffer.begin();
    const std::string_view digits = InFieldCase(field, buffer.begin(), end);
    const std::size_t zeros = field.precision < 0 ? ZerosToWidth(field, prefix.size() + digits.size())
                                                  : Shortfall(digits.size(), std::min(field.precision, kMaxWidth));
    PutPadded(out, field, prefix, zeros, digits);
}

void PutInteger(Output& out, const Field& field, const PrintfArgument& argument) {
    const std::uint64_t bits = argument.wide ? argument.bits : static_cast<std::uint32_t>(argument.bits);
    const std::int64_t value = argument.wide ? static_cast<std::int64_t>(bits) : static_cast<std::int32_t>(bits);
    const bool marked = field.Has('#') && bits != 0;
    const char character = static_cast<char>(bits);
    switch (field.letter) {
        case 'c': return PutPadded(out, field, {}, 0, {&character, 1});
        case 'u': return PutDigits(out, field, {}, bits, 10);
        case 'o': return PutDigits(out, field, marked ? "0" : "", bits, 8);
        case 'x': return PutDigits(out, field, marked ? "0x" : "", bits, 16);
        case 'X': return PutDigits(out, field, marked ? "0X" : "", bits, 16);
        default: return PutDigits(out, field, field.Sign(value < 0), value < 0 ? 0 - std::uint64_t(value) : bits, 10);
    }
}

void PutFloat(Output& out, const Field& field, double value) {
    const char letter = ToLowerAscii(field.letter);
    const auto form = letter == 'f'   ? std::chars_format::fixed
                      : letter == 'e' ? std::chars_format::scientific
                                      : std::chars_format::general;
    const int precision = field.precision < 0 ? kDefaultDecimals : std::min(field.precision, kMaxDecimals);

    std::array<char, kMaxIntegerPart + kMaxDecimals> buffer;
    char* end = std::to_chars(buffer.begin(), buffer.end(), std::fabs(value), form, precision).ptr;
    const std::string_view digits = InFieldCase(field, buffer.begin(), end);
    const std::string_view sign = field.Sign(std::signbit(value));
    PutPadded(out, field, sign, std::isfinite(value) ? ZerosToWidth(field, sign.size() + digits.size()) : 0, digits);
}

void PutConversion(Output& out, const Conversion& conversion, Arguments& arguments) {
    if (conversion.letter == '%') return out.Put("%");
    const Field field = TakeField(conversion, arguments);
    const PrintfArgument* argument = arguments.Take(field.letter);
    if (!argument) return out.Put("?");
    switch (argument->kind) {
        case Kind::Integer: return PutInteger(out, field, *argument);
        case Kind::Float: return PutFloat(out, field, argument->real);
        case Kind::Text: return PutText(out, field, argument->text);
        case Kind::Path: return PutText(out, field, FromUtf8(argument->text));
        case Kind::Pointer: return PutDigits(out, field, "0x", argument->bits, 16);
    }
}

}  // namespace

std::size_t PrintfInto(std::span<char> buffer, std::string_view format, std::span<const PrintfArgument> arguments) {
    Output out{buffer};
    Arguments rest{arguments};
    for (std::size_t percent; (percent = format.find('%')) != std::string_view::npos;) {
        out.Put(format.substr(0, percent));
        format.remove_prefix(percent + 1);
        PutConversion(out, printf_detail::TakeConversion(format), rest);
    }
    out.Put(format);
    return out.Length();
}

std::string StrPrintfList(std::string_view format, std::span<const PrintfArgument> arguments) {
    std::array<char, 256> usual;
    const std::size_t length = PrintfInto(usual, format, arguments);
    if (length <= usual.size()) return {usual.data(), length};
    std::string text(length, '\0');
    PrintfInto(text, format, arguments);
    return text;
}

}  // namespace velmora
