// Reads "[-][days ][[hours:]minutes:]seconds[.milliseconds]". Only the last field is sure, so it starts at the right.
#include <algorithm>

#include "core/format/formats.h"
#include "core/text/scanner.h"
#include "core/time/date_time.h"

namespace velmora {
namespace {

constexpr int kMaxDigits = 10;

class DurationReader {
public:
    DurationReader(std::string_view text, const FmtLocaleInfo& settings) : rest_{text}, settings_{settings} {}

    // After a failure: of the character that could not be used, from 1.
    int Position() const { return static_cast<int>(std::max<std::size_t>(rest_.size(), 1)); }

    std::optional<double> Read() {
        if (!AddSeconds()) return std::nullopt;
        if (Take(settings_.timeSeparator) && !AddField(kMsPerMinute)) return std::nullopt;
        if (Take(settings_.timeSeparator) && !AddField(kMsPerHour)) return std::nullopt;
        if (rest_.ends_with(settings_.dateTimeSeparator)) {
            // Without digits before it, the separator was just a leading blank.
            rest_.remove_suffix(1);
            AddField(kMsPerDay);
        }
        const bool negative = Take('-');
        if (!WithoutBlanks().empty()) return std::nullopt;
        return negative ? -total_ : total_;
    }

private:
    bool AddSeconds() {
        const std::optional<double> last = TakeNumber();
        if (!last) return false;
        const bool wasMilliseconds = Take(settings_.decimalSeparator);
        total_ = wasMilliseconds ? *last : *last * kMsPerSecond;
        return !wasMilliseconds || AddField(kMsPerSecond);
    }

    bool AddField(int unitMs) {
        const std::optional<double> number = TakeNumber();
        total_ += number.value_or(0) * unitMs;
        return number.has_value();
    }

    std::optional<double> TakeNumber() {
        rest_ = WithoutBlanks();
        std::optional<double> number;
        double weight = 1;
        for (int digits = 0; digits < kMaxDigits && !rest_.empty() && IsAsciiDigit(rest_.back()); ++digits) {
            number = number.value_or(0) + weight * (rest_.back() - '0');
            weight *= 10;
            rest_.remove_suffix(1);
        }
        return number;
    }

    bool Take(char wanted) {
        const std::string_view trimmed = WithoutBlanks();
        if (!trimmed.ends_with(wanted)) return false;
        rest_ = trimmed.substr(0, trimmed.size() - 1);
        return true;
    }

    std::string_view WithoutBlanks() const { return rest_.substr(0, rest_.find_last_not_of(' ') + 1); }

    std::string_view rest_;
    const FmtLocaleInfo& settings_;
    double total_ = 0;
};

}  // namespace

double TmStrToTimeEx(std::string_view text, int* errorPosition, const FmtLocaleInfo& settings) {
    DurationReader reader{text, settings};
    const std::optional<double> value = reader.Read();
    if (errorPosition) *errorPosition = value ? 0 : reader.Position();
    return value.value_or(0);
}

}  // namespace velmora
