#include "desktop/common/client/archive/date_range.h"

#include <cmath>
#include <vector>

#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr double kHour = 1.0 / 24;
constexpr int kHoursPerDay = 24;

double DayOf(double time) {
    return std::floor(time);
}

double HourOf(double time) {
    // A whole number of milliseconds first, so that 10:59:59.9999999 is not taken for 11:00.
    const double ms = std::round((time - DayOf(time)) * kMsPerDay);
    return DayOf(time) + std::floor(ms / kMsPerHour) * kHour;
}

// Dates in settings read the same whatever the user's choices: 15.12.2026 14:05:00.
FmtLocaleInfo FixedSettings() {
    FmtLocaleInfo settings = FmtGetLocaleInfo();
    settings.decimalSeparator = '.';
    settings.dateSeparator = '.';
    settings.timeSeparator = ':';
    settings.dateTimeSeparator = ' ';
    settings.shortDatePicture = "dd/mm/yyyy";
    settings.longTimePicture = "hh:mm:ss";
    return settings;
}

}  // namespace

VELMORA_DESCRIBE(TDateRange) {
    c.Property("RangeType", &TDateRange::RangeType, &TDateRange::SetRangeType).NoDefault();
    c.Property("Date0", &TDateRange::Date0, &TDateRange::SetDate0).Type(DateTimeType()).NoDefault();
    c.Property("Date1", &TDateRange::Date1, &TDateRange::SetDate1).Type(DateTimeType()).NoDefault();
    c.Property("Date2", &TDateRange::Date2, &TDateRange::SetDate2).Type(DateTimeType()).NoDefault();
    c.Property("Date3", &TDateRange::Date3, &TDateRange::SetDate3).Type(DateTimeType()).NoDefault();
}

TDateRange::TDateRange() {
    TzGetSystemTimeZone(timeZone_);
    Reset();
}

double TDateRange::Now() const {
    return DtUtcTimeToTzTime(DtGetUtcTime(), timeZone_);
}

void TDateRange::Reset() {
    rangeType_ = TRangeType::rtCurrentDay;
    date3_ = Now();
    date0_ = DayOf(date3_);
    date1_ = date0_;
    date2_ = date0_ + 1;
}

void TDateRange::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TDateRange*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    rangeType_ = other->rangeType_;
    date0_ = other->date0_;
    date1_ = other->date1_;
    date2_ = other->date2_;
    date3_ = other->date3_;
}

double TDateRange::StartTime() const {
    switch (rangeType_) {
        case TRangeType::rtOneDay: return date0_;
        case TRangeType::rtRange: return date1_;
        case TRangeType::rtCurrentDay: return DayOf(date3_);
        case TRangeType::rtCurrentHour: return HourOf(date3_);
    }
    return 0;
}

double TDateRange::EndTime() const {
    switch (rangeType_) {
        case TRangeType::rtOneDay:
        case TRangeType::rtCurrentDay: return StartTime() + 1;
        case TRangeType::rtRange: return date2_;
        case TRangeType::rtCurrentHour: return StartTime() + kHour;
    }
    return 0;
}

std::string TDateRange::GetText() const {
    switch (rangeType_) {
        case TRangeType::rtOneDay: return Format("сутки %s"_cp, FmtDateTimeToStr("ddddd", date0_));
        case TRangeType::rtRange: return GetPeriodText();
        case TRangeType::rtCurrentDay: return "текущие сутки"_cp;
        case TRangeType::rtCurrentHour: return "текущий час"_cp;
    }
    return {};
}

std::string TDateRange::GetPeriodText() const {
    return Format("с %s до %s"_cp, FmtDateTimeToStr("ddddd t", StartTime()), FmtDateTimeToStr("ddddd t", EndTime()));
}

namespace {

// The Russian form of a count: one, few (2-4) or many, by its last two digits.
std::string Counted(std::int64_t count, std::string_view one, std::string_view few, std::string_view many) {
    const std::int64_t lastTwo = count % 100;
    const std::int64_t last = count % 10;
    const std::string_view word = lastTwo >= 11 && lastTwo <= 14 ? many
                                  : last == 1                    ? one
                                  : last >= 2 && last <= 4       ? few
                                                                 : many;
    return std::to_string(count) + " " + std::string{word};
}

}  // namespace

std::string TDateRange::GetStepText() const {
    constexpr std::int64_t kMinutesPerHour = 60;
    constexpr std::int64_t kMinutesPerDay = 24 * kMinutesPerHour;
    const std::int64_t minutes = std::llround((EndTime() - StartTime()) * kMinutesPerDay);
    if (minutes == kMinutesPerDay) return "сутки"_cp;
    std::vector<std::string> parts;
    if (const std::int64_t days = minutes / kMinutesPerDay; days > 0)
        parts.push_back(Counted(days, "день"_cp, "дня"_cp, "дней"_cp));
    if (const std::int64_t hours = minutes % kMinutesPerDay / kMinutesPerHour; hours > 0)
        parts.push_back(Counted(hours, "час"_cp, "часа"_cp, "часов"_cp));
    if (const std::int64_t rest = minutes % kMinutesPerHour; rest > 0 || parts.empty())
        parts.push_back(Counted(rest, "минуту"_cp, "минуты"_cp, "минут"_cp));
    return JoinTexts(parts, " ");
}

void TDateRange::Step(int direction) {
    switch (rangeType_) {
        case TRangeType::rtOneDay: date0_ += direction; return;
        case TRangeType::rtRange: {
            const double length = date2_ - date1_;
            date1_ += direction * length;
            date2_ += direction * length;
            return;
        }
        case TRangeType::rtCurrentDay:
            rangeType_ = TRangeType::rtOneDay;
            date0_ = DayOf(date3_) + direction;
            return;
        case TRangeType::rtCurrentHour:
            rangeType_ = TRangeType::rtRange;
            date1_ = HourOf(date3_) + direction * kHour;
            date2_ = date1_ + kHour;
            return;
    }
}

void TDateRange::NextPeriod() {
    Step(+1);
}

void TDateRange::PriorPeriod() {
    Step(-1);
}

void TDateRange::MoveTo(int direction, double time) {
    const auto oneHourAt = [&] {
        rangeType_ = TRangeType::rtRange;
        date1_ = HourOf(time);
        date2_ = date1_ + kHour;
    };
    switch (rangeType_) {
        case TRangeType::rtOneDay: date0_ = DayOf(time); return;
        case TRangeType::rtCurrentDay:
            rangeType_ = TRangeType::rtOneDay;
            date0_ = DayOf(time);
            return;
        case TRangeType::rtCurrentHour: return oneHourAt();
        case TRangeType::rtRange: {
            const auto hours = static_cast<std::int64_t>(std::floor((date2_ - date1_) * kHoursPerDay + 1e-7));
            if (hours < 1) return oneHourAt();
            if (hours < kHoursPerDay) {
                rangeType_ = TRangeType::rtOneDay;
                date0_ = DayOf(time);
                return;
            }
            const double days = static_cast<double>(hours / kHoursPerDay + (hours % kHoursPerDay != 0 ? 1 : 0));
            if (direction < 0) {
                date1_ = DayOf(time);
                date2_ = date1_ + days;
            } else {
                date2_ = DayOf(time) + 1;
                date1_ = date2_ - days;
            }
            return;
        }
    }
}

void TDateRange::LoadFromIni(const TCustomIniFile& ini, std::string_view section) {
    const FmtLocaleInfo fixed = FixedSettings();
    const auto readDate = [&](std::string_view key, double& date) {
        const auto text = ini.FindValue(section, key);
        if (!text) return;
        int error = 0;
        const double value = DtStrToDateTimeEx(*text, &error, fixed);
        if (error == 0) date = value;
    };
    const int kind = ini.ReadInteger(section, "DateRange", static_cast<int>(rangeType_));
    rangeType_ = kind > static_cast<int>(TRangeType::rtCurrentHour) || kind < 0 ? TRangeType::rtRange
                                                                                : static_cast<TRangeType>(kind);
    readDate("Date0", date0_);
    readDate("Date1", date1_);
    readDate("Date2", date2_);
    readDate("Date3", date3_);
    if (date2_ <= date1_) date2_ = date1_ + 1;
    if (rangeType_ == TRangeType::rtCurrentDay || rangeType_ == TRangeType::rtCurrentHour) date3_ = Now();
}

void TDateRange::SaveToIni(TCustomIniFile& ini, std::string_view section) const {
    const FmtLocaleInfo fixed = FixedSettings();
    ini.WriteInteger(section, "DateRange", static_cast<int>(rangeType_));
    ini.WriteString(section, "Date0", FmtDateTimeToStrEx("c", date0_, fixed));
    ini.WriteString(section, "Date1", FmtDateTimeToStrEx("c", date1_, fixed));
    ini.WriteString(section, "Date2", FmtDateTimeToStrEx("c", date2_, fixed));
    ini.WriteString(section, "Date3", FmtDateTimeToStrEx("c", date3_, fixed));
}

}  // namespace velmora
