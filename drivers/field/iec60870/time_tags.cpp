#include "drivers/field/iec60870/time_tags.h"

#include <cstdlib>

#include "core/text/printf.h"
#include "core/time/date_time.h"

namespace velmora::iec60870 {
namespace {

constexpr int kMinuteBits = 0x3F;
constexpr int kReserved = 0x40;
constexpr int kInvalid = 0x80;
constexpr int kHourBits = 0x1F;
constexpr int kDayBits = 0x1F;
constexpr int kWeekdayShift = 5;
constexpr int kMonthBits = 0x0F;
constexpr int kYearBits = 0x7F;
constexpr int kYearsPerCentury = 100;

Cp24Time InHour(const DtRecord& fields) {
    return {static_cast<std::uint16_t>(fields.second * kMsPerSecond + fields.millisecond),
            static_cast<std::uint8_t>(fields.minute)};
}

DtRecord FieldsOf(Cp24Time tag) {
    return {.minute = tag.minute & kMinuteBits,
            .second = tag.milliseconds / kMsPerSecond,
            .millisecond = tag.milliseconds % kMsPerSecond};
}

DtRecord FieldsOf(Cp56Time tag) {
    DtRecord fields = FieldsOf(tag.inHour);
    fields.year = DtTwoDigitToFourDigitYear(tag.year & kYearBits);
    fields.month = tag.month & kMonthBits;
    fields.day = tag.day & kDayBits;
    fields.hour = tag.hour & kHourBits;
    return fields;
}

}  // namespace

Cp24Time IecEncodeCP24Time(double dateTime) {
    return InHour(DtDecodeDateTime(dateTime));
}

Cp56Time IecEncodeCP56Time(double dateTime) {
    const DtRecord fields = DtDecodeDateTime(dateTime);
    return {.inHour = InHour(fields),
            .hour = static_cast<std::uint8_t>(fields.hour),
            .day = static_cast<std::uint8_t>(fields.day | fields.dayOfWeek << kWeekdayShift),
            .month = static_cast<std::uint8_t>(fields.month),
            .year = static_cast<std::uint8_t>(fields.year % kYearsPerCentury)};
}

double IecCompleteCP24Time(Cp24Time tag, int toleranceMs, double now) {
    constexpr int kHalfHour = kMsPerHour / 2;
    if ((tag.minute & kInvalid) != 0) return now;

    int sinceMidnight = 0;
    const int today = DtSplitDateTime(now, sinceMidnight);
    int ahead = (tag.minute & kMinuteBits) * kMsPerMinute + tag.milliseconds - sinceMidnight % kMsPerHour;
    if (ahead > kHalfHour) {
        ahead -= kMsPerHour;
    } else if (ahead <= -kHalfHour) {
        ahead += kMsPerHour;
    }
    return std::abs(ahead) > toleranceMs ? now : DtIncDateTime(today, sinceMidnight + ahead);
}

double IecDecodeCP56Time(Cp56Time tag) {
    return DtEncodeDateTime(FieldsOf(tag));
}

std::string IecFormatCP24Time(Cp24Time tag) {
    const DtRecord fields = FieldsOf(tag);
    return StrPrintf("min %02d sec %02d.%03d iv %01d res %01d", fields.minute, fields.second, fields.millisecond,
                     (tag.minute & kInvalid) != 0 ? 1 : 0, (tag.minute & kReserved) != 0 ? 1 : 0);
}

std::string IecFormatCP56Time(Cp56Time tag) {
    const DtRecord fields = FieldsOf(tag);
    return StrPrintf("%02d/%02d/%04d %02d:%02d:%02d.%03d", fields.day, fields.month, fields.year, fields.hour,
                     fields.minute, fields.second, fields.millisecond);
}

}  // namespace velmora::iec60870
