// Reads a date, a time, or a date followed by a time, as a user types them.
#include <algorithm>

#include "core/format/formats.h"
#include "core/text/scanner.h"
#include "core/time/date_time.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kMaxDigits = 4;
constexpr int kNoon = 12;

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };
enum class Meridiem { None, Am, Pm };

struct Number {
    int value = 0;
    std::size_t digits = 0;
};

DateOrder OrderOf(std::string_view picture) {
    for (const char character : picture) {
        switch (ToUpperAscii(character)) {
            case 'D': return DateOrder::DayMonthYear;
            case 'M': return DateOrder::MonthDayYear;
            case 'E':
            case 'Y': return DateOrder::YearMonthDay;
            default: break;
        }
    }
    return DateOrder::DayMonthYear;
}

int FullYear(Number year) {
    return year.digits <= 2 ? DtTwoDigitToFourDigitYear(year.value) : year.value;
}

DtRecord DateFields(DateOrder order, Number first, Number second, std::optional<Number> third) {
    if (third && order == DateOrder::YearMonthDay) {
        return {.year = FullYear(first), .month = second.value, .day = third->value};
    }
    const int year = third ? FullYear(*third) : DtDecodeDateTime(DtGetUtcTime()).year;
    if (order == DateOrder::DayMonthYear) return {.year = year, .month = second.value, .day = first.value};
    return {.year = year, .month = first.value, .day = second.value};
}

// After a failure Offset() is that of the first character that could not be used.
class DateTimeReader {
public:
    DateTimeReader(std::string_view text, const FmtLocaleInfo& settings) : in_{text}, settings_{settings} {}

    std::size_t Offset() const { return in_.Offset(); }

    std::optional<double> ReadDateToEnd() {
        const std::optional<double> date = ReadDate();
        if (!date || AtEnd()) return date;
        const std::optional<double> time = ReadTimeToEnd();
        if (!time) return std::nullopt;
        return *date < 0 ? *date - *time : *date + *time;
    }

    std::optional<double> ReadTimeToEnd() {
        const std::optional<double> time = ReadTime();
        return time && AtEnd() ? time : std::nullopt;
    }

private:
    std::optional<double> ReadDate() {
        const std::string& picture = settings_.shortDatePicture;
        const bool startsWithEra = picture.size() > 1 && picture[1] == 'g';
        if (startsWithEra) in_.TakeUntil("0123456789");

        const TextScanner start = in_;
        const std::optional<Number> first = ReadNumber();
        if (!first || !TakeSeparator(settings_.dateSeparator)) return std::nullopt;
        const std::optional<Number> second = ReadNumber();
        if (!second) return std::nullopt;
        const std::optional<Number> third = TakeSeparator(settings_.dateSeparator) ? ReadNumber() : std::nullopt;
        if (third) TakeSeparator(settings_.dateSeparator);

        return Encode(DateFields(OrderOf(picture), *first, *second, third), start);
    }

    std::optional<double> ReadTime() {
        const TextScanner start = in_;
        Meridiem meridiem = ReadMeridiem();
        const std::optional<Number> hour = ReadNumber();
        if (!hour) return std::nullopt;

        DtRecord fields = DtDecodeDateTime(0);
        fields.hour = hour->value;
        if (!ReadOptionalField(settings_.timeSeparator, fields.minute) ||
            !ReadOptionalField(settings_.timeSeparator, fields.second) ||
            !ReadOptionalField(settings_.decimalSeparator, fields.millisecond)) {
            return std::nullopt;
        }

        if (meridiem == Meridiem::None) meridiem = ReadMeridiem();
        if (meridiem != Meridiem::None) {
            if (fields.hour < 1 || fields.hour > kNoon) return RejectFrom(start);
            fields.hour = fields.hour % kNoon + (meridiem == Meridiem::Pm ? kNoon : 0);
        }
        return Encode(fields, start);
    }

    std::optional<double> Encode(const DtRecord& fields, const TextScanner& start) {
        int code = 0;
        const double value = DtEncodeDateTime(fields, &code);
        return code == 0 ? value : RejectFrom(start);
    }

    std::optional<double> RejectFrom(const TextScanner& start) {
        in_ = start;
        return std::nullopt;
    }

    // False only for a separator that no number follows.
    bool ReadOptionalField(char separator, int& field) {
        if (!TakeSeparator(separator)) return true;
        const std::optional<Number> number = ReadNumber();
        if (number) field = number->value;
        return number.has_value();
    }

    Meridiem ReadMeridiem() {
        if (TakeWord(settings_.amText) || TakeWord("AM")) return Meridiem::Am;
        return TakeWord(settings_.pmText) || TakeWord("PM") ? Meridiem::Pm : Meridiem::None;
    }

    std::optional<Number> ReadNumber() {
        SkipBlanks();
        const std::size_t start = in_.Offset();
        const std::optional<int> value = in_.TakeNumber(kMaxDigits);
        if (!value) return std::nullopt;
        return Number{.value = *value, .digits = in_.Offset() - start};
    }

    bool TakeWord(std::string_view word) {
        SkipBlanks();
        if (word.empty() || !EqualsNoCase(in_.Rest().substr(0, word.size()), word)) return false;
        in_.Take(word.size());
        return true;
    }

    bool TakeSeparator(char separator) {
        SkipBlanks();
        return in_.TakeChar(separator);
    }

    bool AtEnd() {
        SkipBlanks();
        return in_.AtEnd();
    }

    void SkipBlanks() { in_.TakeWhile(" "); }

    TextScanner in_;
    const FmtLocaleInfo& settings_;
};

}  // namespace

double DtStrToDateTimeEx(std::string_view text, int* errorPosition, const FmtLocaleInfo& settings) {
    DateTimeReader asDate{text, settings};
    DateTimeReader asTime{text, settings};
    std::optional<double> value = asDate.ReadDateToEnd();
    if (!value) value = asTime.ReadTimeToEnd();

    const bool isBlank = text.find_first_not_of(' ') == std::string_view::npos;
    const std::size_t usable = isBlank ? 0 : std::max(asDate.Offset(), asTime.Offset());
    if (errorPosition) *errorPosition = value ? 0 : static_cast<int>(usable) + 1;
    return value.value_or(0);
}

}  // namespace velmora
