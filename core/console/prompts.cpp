#include "core/console/prompts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/text/numbers.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kLetterSize = 3;
constexpr int kInteger32Size = 64;
constexpr int kInteger64Size = 128;
constexpr int kFloatSize = 328;
constexpr std::size_t kMaxUtf8Bytes = 4;
constexpr double kLargestFloat = 3.4028235e38;
constexpr double kSmallestFloat = 1.1754944e-38;

void Report(int* status, ScanStatus value) {
    if (status) *status = value;
}

// Empty unless a line of fewer than `size` characters was read. A longer one is read to its end all the same.
std::string ReadAnswer(int size, int* status) {
    std::fflush(stdout);
    const std::size_t limit = std::max(size, 1);
    std::string line;
    int character = std::getchar();
    const bool ended = character == EOF;
    for (; character != EOF && character != '\n'; character = std::getchar()) {
        if (line.size() <= limit * kMaxUtf8Bytes) line += static_cast<char>(character);
    }
    if (line.ends_with('\r')) line.pop_back();

    const std::string answer = FromUtf8(line);
    const bool fits = answer.size() < limit;
    Report(status, ended ? kScanEnd : fits ? kScanOk : kScanTooLong);
    return fits ? answer : "";
}

template <class Value>
Value Ask(Value defaultValue, int* status, int size, std::optional<Value> (*parse)(std::string_view),
          ScanStatus refusal = kScanInvalid) {
    const std::string answer = ReadAnswer(size, status);
    if (answer.empty()) return defaultValue;
    const std::optional<Value> value = parse(answer);
    if (!value) Report(status, refusal);
    return value.value_or(defaultValue);
}

template <class Integer>
std::optional<Integer> ParseInteger(std::string_view text) {
    const auto narrowed = [](auto number) -> std::optional<Integer> {
        if (!number || !std::in_range<Integer>(*number)) return std::nullopt;
        return static_cast<Integer>(*number);
    };
    return std::is_signed_v<Integer> ? narrowed(ParseCInteger(text)) : narrowed(ParseCUnsigned(text));
}

template <class Integer>
Integer AskInteger(Integer defaultValue, int* status) {
    const int size = sizeof(Integer) > sizeof(std::int32_t) ? kInteger64Size : kInteger32Size;
    return Ask(defaultValue, status, size, ParseInteger<Integer>);
}

std::optional<float> ParseFloat(std::string_view text) {
    const std::optional<double> number = ParseCFloat(text);
    if (!number) return std::nullopt;
    const double magnitude = std::fabs(*number);
    if (magnitude > kLargestFloat || (magnitude != 0 && magnitude < kSmallestFloat)) return std::nullopt;
    return static_cast<float>(*number);
}

}  // namespace

std::string scan_str(int size, std::string_view defaultValue, int* status) {
    const std::string answer = ReadAnswer(size, status);
    return answer.empty() ? std::string{defaultValue.substr(0, std::max(size, 1) - 1)} : answer;
}

char scan_alpha(char defaultValue, int* status) {
    const std::string answer = ReadAnswer(kLetterSize, status);
    return answer.empty() ? defaultValue : answer.front();
}

std::int8_t scan_int8(std::int8_t defaultValue, int* status) {
    return AskInteger(defaultValue, status);
}

std::int16_t scan_int16(std::int16_t defaultValue, int* status) {
    return AskInteger(defaultValue, status);
}

std::int32_t scan_int32(std::int32_t defaultValue, int* status) {
    return AskInteger(defaultValue, status);
}

std::int64_t scan_int64(std::int64_t defaultValue, int* status) {
    return AskInteger(defaultValue, status);
}

std::uint8_t scan_uint8(std::uint8_t defaultValue, int* status) {
    return AskInteger(defaultValue, status);
}

std::uint16_t scan_uint16(std::uint16_t defaultValue, int* status) {
    return AskInteger(defaultValue, status);
}

std::uint32_t scan_uint32(std::uint32_t defaultValue, int* status) {
    return AskInteger(defaultValue, status);
}

std::uint64_t scan_uint64(std::uint64_t defaultValue, int* status) {
    return AskInteger(defaultValue, status);
}

float scan_float(float defaultValue, int* status) {
    return Ask(defaultValue, status, kFloatSize, ParseFloat);
}

double scan_double(double defaultValue, int* status) {
    return Ask(defaultValue, status, kFloatSize, ParseCFloat, kScanTooLong);
}

}  // namespace velmora
