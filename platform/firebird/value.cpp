#include "platform/firebird/value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/exception.h"
#include "platform/base/number_text.h"

namespace velmora {
namespace {

double ParseDouble(const std::string& text) {
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || stop != end) throw EConvertError{InvalidFloatText(text)};
    return number;
}

}  // namespace

std::int32_t SqlValue::AsInteger() const {
    using Limits = std::numeric_limits<std::int32_t>;
    const double number = std::nearbyint(AsDouble());
    const bool fits = number >= Limits::min() && number <= Limits::max();
    if (!fits) throw EConvertError{InvalidIntegerText(AsText())};
    return static_cast<std::int32_t>(number);
}

double SqlValue::AsDouble() const {
    if (const auto* integer = std::get_if<std::int64_t>(&content_)) return static_cast<double>(*integer);
    if (const auto* number = std::get_if<double>(&content_)) return *number;
    if (const auto* text = std::get_if<std::string>(&content_)) return ParseDouble(*text);
    return 0;
}

std::string SqlValue::AsText() const {
    if (const auto* text = std::get_if<std::string>(&content_)) return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&content_)) return std::to_string(*integer);
    if (IsNull()) return {};

    char digits[32];
    return {digits, std::to_chars(std::begin(digits), std::end(digits), std::get<double>(content_)).ptr};
}

}  // namespace velmora
