// Calendar questions about UTC date-times, answered in the library's own time zone. None of them fails: each computes
// with whatever it is given. The zone belongs to the process and is set before programs run.
#pragma once

#include <optional>

#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "platform/os/export.h"

namespace velmora {

VELMORA_API const TzRecord& VmGetTimeZone();

// An invalid zone gives -1 and changes nothing; std::nullopt goes back to the computer's zone.
VELMORA_API int VmSetTimeZone(const std::optional<TzRecord>& zone);

VELMORA_API double DtNow();

// Between UTC and local fields. DtUnpack sets the record's last field, `sign`, to 1 in daylight time.
VELMORA_API double DtPack(const DtRecord& local);
VELMORA_API DtRecord DtUnpack(double utc);

VELMORA_API int DtYear(double utc);
VELMORA_API int DtMonth(double utc);
VELMORA_API int DtDay(double utc);
VELMORA_API int DtHour(double utc);
VELMORA_API int DtMinute(double utc);
VELMORA_API int DtSecond(double utc);
VELMORA_API int DtMillisecond(double utc);
VELMORA_API int DtDecade(double utc);     // the third of the month, 1..3
VELMORA_API int DtDayOfWeek(double utc);  // 1 Monday .. 7 Sunday
VELMORA_API int DtDayOfYear(double utc);
VELMORA_API int DtWeekOfYear(double utc);  // by ISO 8601, as is DtWeeksInYear
VELMORA_API bool DtIsDst(double utc);
VELMORA_API bool DtIsLeapYear(double utc);
VELMORA_API int DtDaysInMonth(double utc);
VELMORA_API int DtDaysInYear(double utc);
VELMORA_API int DtWeeksInYear(double utc);

// The local time of day is kept, and the day is cut to the end of its new month or decade.
VELMORA_API double DtIncYear(double utc, int years);
VELMORA_API double DtIncMonth(double utc, int months);
VELMORA_API double DtIncDecade(double utc, int decades);
VELMORA_API double DtIncWeek(double utc, int weeks);
VELMORA_API double DtIncDay(double utc, int days);

// The week and the decade are counted in whole days, whatever clock change lies between.
VELMORA_API double DtBeginOfYear(double utc);
VELMORA_API double DtBeginOfMonth(double utc);
VELMORA_API double DtBeginOfDecade(double utc);
VELMORA_API double DtBeginOfWeek(double utc);
VELMORA_API double DtBeginOfDay(double utc);

// A report day begins at hour:minute local time. The nearest beginning strictly before and strictly after a moment,
// and the signed number of beginnings between two.
VELMORA_API double DtReportDayPrev(double utc, int hour, int minute);
VELMORA_API double DtReportDayNext(double utc, int hour, int minute);
VELMORA_API int DtReportDaysCount(double from, double to, int hour, int minute);

}  // namespace velmora
