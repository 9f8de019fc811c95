#include "platform/base/format.h"

#include <algorithm>
#include <optional>

#include "platform/base/exception.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr int kDefaultDecimals = 2;
constexpr int kDefaultDigits = 15;
constexpr int kMaxWidth = 0xFFFF;

class Formatter {
public:
    Formatter(std::string_view pattern, std::span<const FormatArg> args, const TFormatSettings& settings)
        : pattern_{pattern}, rest_{pattern}, args_{args}, settings_{settings} {}

    std::string Run() {
        std::string out;
        while (!rest_.empty()) {
            const char next = Take();
            if (next != '%' || Accept('%')) {
                out += next;
            } else if (!rest_.empty()) {
                out += Field();
            }
        }
        return out;
    }

private:
    std::string Field() {
        bool alignLeft = Accept('-');
        std::optional<int> width = Number();
        if (!alignLeft && Accept(':')) {
            next_ = width.value_or(0);
            alignLeft = Accept('-');
            width = Number();
        }
        std::optional<int> precision;
        if (Accept('.')) precision = Number().value_or(0);

        const std::string text = Value(ToUpperAscii(Take()), precision);
        return alignLeft ? PadRight(text, width.value_or(0)) : PadLeft(text, width.value_or(0));
    }

    std::string Value(char type, std::optional<int> precision) {
        switch (type) {
            case 'D': return Signed(Next<FormatArg::Integer>(), precision.value_or(0));
            case 'U': return PadLeft(std::to_string(Next<FormatArg::Integer>().bits), precision.value_or(0), '0');
            case 'X': return IntToHex(Next<FormatArg::Integer>().bits, precision.value_or(0));
            case 'E': return FloatToExponent(Next<double>(), precision.value_or(kDefaultDigits), settings_);
            case 'G': return FloatToGeneral(Next<double>(), precision.value_or(kDefaultDigits), settings_);
            case 'F': return FloatToFixed(Next<double>(), precision.value_or(kDefaultDecimals), settings_);
            case 'N': return FloatToGrouped(Next<double>(), precision.value_or(kDefaultDecimals), settings_);
            case 'S': return NextText().substr(0, precision ? *precision : std::string::npos);
            default: Fail();
        }
    }

    static std::string Signed(const FormatArg::Integer& number, int digits) {
        return (number.negative ? "-" : "") + PadLeft(std::to_string(number.magnitude), digits, '0');
    }

    std::optional<int> Number() {
        if (Accept('*')) {
            const auto given = Next<FormatArg::Integer>();
            return given.negative ? 0 : static_cast<int>(std::min<std::uint64_t>(given.magnitude, kMaxWidth));
        }
        std::optional<int> number;
        while (!rest_.empty() && IsAsciiDigit(rest_.front())) {
            number = number.value_or(0) * 10 + (Take() - '0');
            if (*number > kMaxWidth) Fail();
        }
        return number;
    }

    const FormatArg::Storage& NextArgument() {
        if (next_ >= args_.size()) throw EConvertError{"No argument for format '" + std::string{pattern_} + "'"};
        return args_[next_++].Value();
    }

    template <class T>
    T Next() {
        const T* value = std::get_if<T>(&NextArgument());
        if (value == nullptr) Fail();
        return *value;
    }

    std::string NextText() {
        const FormatArg::Storage& argument = NextArgument();
        if (const auto* character = std::get_if<char>(&argument)) return std::string(1, *character);
        if (const auto* text = std::get_if<std::string_view>(&argument)) return std::string{*text};
        Fail();
    }

    char Take() {
        if (rest_.empty()) Fail();
        const char next = rest_.front();
        rest_.remove_prefix(1);
        return next;
    }

    bool Accept(char expected) {
        if (!rest_.starts_with(expected)) return false;
        rest_.remove_prefix(1);
        return true;
    }

    [[noreturn]] void Fail() const {
        throw EConvertError{"Format '" + std::string{pattern_} + "' invalid or incompatible with argument"};
    }

    std::string_view pattern_;
    std::string_view rest_;
    std::span<const FormatArg> args_;
    const TFormatSettings& settings_;
    std::size_t next_ = 0;
};

}  // namespace

std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args, const TFormatSettings& settings) {
    return Formatter{pattern, args, settings}.Run();
}

}  // namespace velmora
