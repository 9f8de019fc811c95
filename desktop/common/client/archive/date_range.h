// The time range an archive view shows: one day, a period, the current day or the current hour. Its times are local
// times of the project's zone, in which "now" is taken too; the archive readers turn them into UTC.
#pragma once

#include <cstdint>
#include <string>

#include "core/time/time_zone.h"
#include "platform/base/ini_file.h"
#include "platform/components/persistent.h"
#include "platform/components/type_info.h"

namespace velmora {

VELMORA_ENUM(TRangeType, rtOneDay, rtRange, rtCurrentDay, rtCurrentHour);

class TDateRange : public TPersistent {
    VELMORA_CLASS(TDateRange, TPersistent)

    TDateRange();

    // The current day.
    void Reset();
    // Copies the kind and the four dates; the archive bounds stay.
    void Assign(const TPersistent& source) override;

    TRangeType RangeType() const { return rangeType_; }
    void SetRangeType(TRangeType type) { rangeType_ = type; }
    double Date0() const { return date0_; }
    void SetDate0(double date) { date0_ = date; }
    double Date1() const { return date1_; }
    void SetDate1(double date) { date1_ = date; }
    double Date2() const { return date2_; }
    void SetDate2(double date) { date2_ = date; }
    double Date3() const { return date3_; }
    void SetDate3(double date) { date3_ = date; }

    // The end is exclusive.
    double StartTime() const;
    double EndTime() const;

    // The zone of "now"; the computer's until the project's is known.
    const TzRecord& TimeZone() const { return timeZone_; }
    void SetTimeZone(const TzRecord& zone) { timeZone_ = zone; }
    double Now() const;

    // The first and last archived times as last reported, local; 1.0 or less is unknown.
    double ArchiveStart() const { return archiveStart_; }
    double ArchiveEnd() const { return archiveEnd_; }
    void SetArchiveBounds(double start, double end) {
        archiveStart_ = start;
        archiveEnd_ = end;
    }

    // The current day or hour follow the clock.
    void Refresh() { date3_ = Now(); }
    std::string GetText() const;
    // "с %s до %s" with both ends as "ddddd t".
    std::string GetPeriodText() const;
    // The length of a step: "сутки" for one day, else days, hours and minutes, as in "на 2 часа 30 минут назад".
    std::string GetStepText() const;
    void NextPeriod();
    void PriorPeriod();
    // Places the range at a time: the archive's start (direction -1) or its end (+1).
    void MoveTo(int direction, double time);

    void LoadFromIni(const TCustomIniFile& ini, std::string_view section);
    void SaveToIni(TCustomIniFile& ini, std::string_view section) const;

private:
    void Step(int direction);

    TRangeType rangeType_ = TRangeType::rtCurrentDay;
    double date0_ = 0;
    double date1_ = 0;
    double date2_ = 0;
    double date3_ = 0;
    double archiveStart_ = 0;
    double archiveEnd_ = 0;
    TzRecord timeZone_;
};

}  // namespace velmora
