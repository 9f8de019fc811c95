#include "platform/base/date_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/base/strings.h"

namespace velmora {
namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days kEpoch = chrono::year{1899} / 12 / 30;
constexpr double kMillisecondsPerDay = 86'400'000;
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;
constexpr double kBeyondAnyYear = 4e6;  // days
constexpr int kNoon = 12;

constexpr bool Within(int value, int low, int high) {
    return value >= low && value <= high;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool StartsWithDayHalf(std::string_view picture) {
    return StartsText("AM/PM", picture) || StartsText("A/P", picture) || StartsText("AMPM", picture);
}

// Whether an AM/PM field comes before the next hour field.
bool DayHalfFollows(std::string_view picture) {
    bool quoted = false;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (IsQuote(picture[i])) quoted = !quoted;
        const char letter = ToUpperAscii(picture[i]);
        if (!quoted && (letter == 'A' || letter == 'H')) return StartsWithDayHalf(picture.substr(i));
    }
    return false;
}

class PictureWriter {
public:
    PictureWriter(const TDateTimeFields& fields, const TFormatSettings& settings, bool nested)
        : fields_{fields}, settings_{settings}, nested_{nested} {}

    std::string Write(std::string_view picture) {
        rest_ = picture;
        std::string out;
        while (!rest_.empty()) out += Next();
        return out;
    }

private:
    std::string Next() {
        const char first = rest_.front();
        if (IsQuote(first)) return Quoted();
        if (IsAsciiLetter(first)) {
            const char letter = ToUpperAscii(first);
            std::string text = Letter(letter);
            afterHour_ = letter == 'H';
            return text;
        }
        if (first != '/' && first != ':') return Take(1);
        Take(1);
        return std::string(1, first == '/' ? settings_.dateSeparator : settings_.timeSeparator);
    }

    std::string Letter(char letter) {
        switch (letter) {
            case 'A': return DayHalfOrName();
            case 'C': return DateAndTime(TakeRun());
            case 'D': return Day(TakeRun());
            case 'M': return Month(TakeRun());
            case 'Y': return TakeRun() <= 2 ? Padded(fields_.year % 100, 2) : Padded(fields_.year, 4);
            case 'H': return Hour(TakeRun());
            case 'N': return Padded(fields_.minute, std::min(TakeRun(), 2));
            case 'S': return Padded(fields_.second, std::min(TakeRun(), 2));
            case 'Z': return Padded(fields_.millisecond, std::min(TakeRun(), 3));
            case 'T': return Expand(TakeRun() == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat);
            default: return Take(1);
        }
    }

    std::string DateAndTime(int length) const {
        const bool midnight = fields_.hour == 0 && fields_.minute == 0 && fields_.second == 0;
        const std::string& date = settings_.shortDateFormat;
        return Expand(length == 1 && midnight ? date : date + ' ' + settings_.longTimeFormat);
    }

    std::string Day(int length) const {
        switch (length) {
            case 1:
            case 2: return Padded(fields_.day, length);
            case 3: return settings_.shortDayNames[fields_.dayOfWeek - 1];
            case 4: return settings_.longDayNames[fields_.dayOfWeek - 1];
            case 5: return Expand(settings_.shortDateFormat);
            default: return Expand(settings_.longDateFormat);
        }
    }

    std::string Month(int length) const {
        if (length <= 2) return Padded(afterHour_ ? fields_.minute : fields_.month, length);
        return (length == 3 ? settings_.shortMonthNames : settings_.longMonthNames)[fields_.month - 1];
    }

    std::string Hour(int length) const {
        const bool twelveHours = dayHalfWritten_ || DayHalfFollows(rest_);
        return Padded(twelveHours ? (fields_.hour + kNoon - 1) % kNoon + 1 : fields_.hour, std::min(length, 2));
    }

    std::string DayHalfOrName() {
        if (StartsText("AAAA", rest_)) return Day(std::ssize(Take(4)));
        if (StartsText("AAA", rest_)) return Day(std::ssize(Take(3)));
        if (!StartsWithDayHalf(rest_)) return Take(1);

        dayHalfWritten_ = true;
        const bool morning = fields_.hour < kNoon;
        if (StartsText("AM/PM", rest_)) return Take(5).substr(morning ? 0 : 3, 2);
        if (StartsText("A/P", rest_)) return Take(3).substr(morning ? 0 : 2, 1);
        Take(4);
        return morning ? settings_.amText : settings_.pmText;
    }

    // A quote that is never closed ends the output.
    std::string Quoted() {
        const std::size_t close = rest_.find(rest_.front(), 1);
        if (close != std::string_view::npos) return Take(close + 1).substr(1, close - 1);
        rest_ = {};
        return {};
    }

    std::string Expand(std::string_view picture) const {
        return nested_ ? std::string{} : PictureWriter{fields_, settings_, true}.Write(picture);
    }

    std::string Take(std::size_t count) {
        std::string taken{rest_.substr(0, count)};
        rest_.remove_prefix(taken.size());
        return taken;
    }

    int TakeRun() { return static_cast<int>(Take(rest_.find_first_not_of(rest_.front())).size()); }

    static std::string Padded(int value, int digits) { return PadLeft(std::to_string(value), digits, '0'); }

    const TDateTimeFields& fields_;
    const TFormatSettings& settings_;
    const bool nested_;
    std::string_view rest_;
    bool afterHour_ = false;
    bool dayHalfWritten_ = false;
};

}  // namespace

std::optional<TDateTimeFields> DecodeDateTime(double dateTime) {
    if (!(std::abs(dateTime) < kBeyondAnyYear)) return std::nullopt;
    double wholeDays = 0;
    const double fraction = std::abs(std::modf(dateTime, &wholeDays));
    const auto instant = kEpoch + chrono::days{static_cast<int>(wholeDays)} +
                         chrono::milliseconds{std::llround(fraction * kMillisecondsPerDay)};

    const auto midnight = chrono::floor<chrono::days>(instant);
    const chrono::year_month_day date{midnight};
    const chrono::hh_mm_ss time{instant - midnight};
    if (!Within(static_cast<int>(date.year()), kFirstYear, kLastYear)) return std::nullopt;
    return TDateTimeFields{
        .year = static_cast<int>(date.year()),
        .month = static_cast<int>(static_cast<unsigned>(date.month())),
        .day = static_cast<int>(static_cast<unsigned>(date.day())),
        .hour = static_cast<int>(time.hours().count()),
        .minute = static_cast<int>(time.minutes().count()),
        .second = static_cast<int>(time.seconds().count()),
        .millisecond = static_cast<int>(time.subseconds().count()),
        .dayOfWeek = static_cast<int>(chrono::weekday{midnight}.iso_encoding()),
    };
}

std::optional<double> EncodeDateTime(const TDateTimeFields& fields) {
    const bool dateInRange =
        Within(fields.year, kFirstYear, kLastYear) && Within(fields.month, 1, 12) && Within(fields.day, 1, 31);
    const bool timeInRange = Within(fields.hour, 0, 23) && Within(fields.minute, 0, 59) &&
                             Within(fields.second, 0, 59) && Within(fields.millisecond, 0, 999);
    if (!dateInRange || !timeInRange) return std::nullopt;
    const chrono::year_month_day date = chrono::year{fields.year} / fields.month / fields.day;
    if (!date.ok()) return std::nullopt;

    const auto time = chrono::hours{fields.hour} + chrono::minutes{fields.minute} + chrono::seconds{fields.second} +
                      chrono::milliseconds{fields.millisecond};
    const auto days = static_cast<double>((chrono::sys_days{date} - kEpoch).count());
    const double fraction = static_cast<double>(time.count()) / kMillisecondsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

std::string FormatDateTime(std::string_view picture, double dateTime, const TFormatSettings& settings) {
    if (!std::isfinite(dateTime)) return "NDT";
    const auto fields = DecodeDateTime(dateTime);
    if (!fields) return dateTime < 0 ? "-IDT" : "IDT";
    return PictureWriter{*fields, settings, false}.Write(picture.empty() ? "c" : picture);
}

}  // namespace velmora
