#include "core/text/numbers.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace velmora {
namespace {

constexpr int kDetectBase = 0;
constexpr int kDecimal = 10;

// `convert` is one of the strto... family.
template <class Number, class Convert>
std::optional<Number> ParseWhole(std::string_view text, Convert convert) {
    static const locale_t kPlainLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string terminated{text};
    char* end = nullptr;
    errno = 0;
    const Number number = convert(terminated.c_str(), &end, kPlainLocale);
    const bool whole = !terminated.empty() && end == terminated.c_str() + terminated.size();
    return whole && errno != ERANGE ? std::optional{number} : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> ParseCInteger(std::string_view text) {
    return ParseWhole<std::int64_t>(text, [](const char* start, char** end, locale_t locale) {
        return strtoll_l(start, end, kDetectBase, locale);
    });
}

std::optional<std::uint64_t> ParseCUnsigned(std::string_view text) {
    if (text.find('-') != std::string_view::npos) return std::nullopt;
    return ParseWhole<std::uint64_t>(
        text, [](const char* start, char** end, locale_t locale) { return strtoull_l(start, end, kDecimal, locale); });
}

std::optional<double> ParseCFloat(std::string_view text) {
    const std::optional<double> number = ParseWhole<double>(text, strtod_l);
    return number && std::isfinite(*number) ? number : std::nullopt;
}

}  // namespace velmora
