// The calendar and durations as host functions. An invalid input or result is reported, and computed with all the same.

#include "core/time/duration.h"
#include "runtime/plcvm/lib/functions/calendar.h"
#include "runtime/plcvm/lib/functions/function_tables.h"

namespace velmora::vm {
namespace {

using Id = VmHostFunctionId;

DateTime CheckInput(Call& call, DateTime moment) {
    if (DtValidateDateTime(moment) != kTimeValid) call.Fail(VmErrorCode::InvalidParameter);
    return moment;
}

DateTime CheckResult(Call& call, DateTime moment) {
    if (DtValidateDateTime(moment) != kTimeValid) call.Fail(VmErrorCode::OutOfRange);
    return moment;
}

template <class Result, Result (*kQuery)(DateTime)>
Result Query(Call& call, DateTime moment) {
    return kQuery(CheckInput(call, moment));
}

template <auto kMove, class... Amounts>
DateTime Move(Call& call, DateTime moment, Amounts... amounts) {
    return CheckResult(call, kMove(CheckInput(call, moment), amounts...));
}

DateTime PackDateTime(Call& call, Dint year, Dint month, Dint day, Dint hour, Dint minute, Dint second, Dint ms) {
    return CheckResult(call, DtPack({year, month, day, hour, minute, second, ms}));
}

std::tuple<Bool, Dint, Dint, Dint, Dint, Dint, Dint, Dint> UnpackDateTime(Call& call, DateTime moment) {
    const DtRecord f = DtUnpack(CheckInput(call, moment));
    return {f.sign != 0, f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond};
}

Dint CountReportDays(Call& call, DateTime from, DateTime to, Dint hour, Dint minute) {
    return DtReportDaysCount(CheckInput(call, from), CheckInput(call, to), hour, minute);
}

std::tuple<Dint, Dint> ToUnixTime(Call& call, DateTime moment) {
    int milliseconds = 0;
    const std::int64_t seconds = DtDateTimeToUnixTime(CheckInput(call, moment), &milliseconds);
    // From 2038 on the count no longer fits a DINT; its low 32 bits are given all the same.
    if (seconds != static_cast<Dint>(seconds)) call.Fail(VmErrorCode::OutOfRange);
    return {static_cast<Dint>(seconds), milliseconds};
}

DateTime FromUnixTime(Call& call, Dint seconds, Dint milliseconds) {
    return CheckResult(call, DtUnixTimeToDateTime(seconds, milliseconds));
}

Time PackTime(Call& call, Dint days, Dint hours, Dint minutes, Dint seconds, Dint ms, Bool negative) {
    const Time time = TmEncodeTime({.day = days,
                                    .hour = hours,
                                    .minute = minutes,
                                    .second = seconds,
                                    .millisecond = ms,
                                    .sign = negative ? -1 : 1});
    if (TmValidateTime(time) != kTimeValid) call.Fail(VmErrorCode::OutOfRange);
    return time;
}

std::tuple<Bool, Dint, Dint, Dint, Dint, Dint> UnpackTime(Call& call, Time time) {
    if (TmValidateTime(time) != kTimeValid) call.Fail(VmErrorCode::InvalidParameter);
    const DtRecord f = TmDecodeTime(time);
    return {f.sign < 0, f.day, f.hour, f.minute, f.second, f.millisecond};
}

constexpr Function kFunctions[] = {
    Declare<DtNow>(Id::Now),
    Declare<PackDateTime>(Id::PackDt),
    Declare<UnpackDateTime>(Id::UnpackDt),
    Declare<Query<Dint, DtYear>>(Id::Year),
    Declare<Query<Dint, DtMonth>>(Id::Month),
    Declare<Query<Dint, DtDay>>(Id::Day),
    Declare<Query<Dint, DtHour>>(Id::Hour),
    Declare<Query<Dint, DtMinute>>(Id::Minute),
    Declare<Query<Dint, DtSecond>>(Id::Second),
    Declare<Query<Dint, DtMillisecond>>(Id::Millisecond),
    Declare<Query<Dint, DtDecade>>(Id::Decade),
    Declare<Query<Dint, DtDayOfWeek>>(Id::DayOfWeek),
    Declare<Query<Dint, DtDayOfYear>>(Id::DayOfYear),
    Declare<Query<Dint, DtWeekOfYear>>(Id::WeekOfYear),
    Declare<Query<Bool, DtIsDst>>(Id::IsDst),
    Declare<Query<Bool, DtIsLeapYear>>(Id::IsLeapYear),
    Declare<Query<Dint, DtDaysInMonth>>(Id::DaysInMonth),
    Declare<Query<Dint, DtDaysInYear>>(Id::DaysInYear),
    Declare<Query<Dint, DtWeeksInYear>>(Id::WeeksInYear),
    Declare<Move<DtIncYear, Dint>>(Id::IncYear),
    Declare<Move<DtIncMonth, Dint>>(Id::IncMonth),
    Declare<Move<DtIncDecade, Dint>>(Id::IncDecade),
    Declare<Move<DtIncWeek, Dint>>(Id::IncWeek),
    Declare<Move<DtIncDay, Dint>>(Id::IncDay),
    Declare<Move<DtBeginOfYear>>(Id::BeginOfYear),
    Declare<Move<DtBeginOfMonth>>(Id::BeginOfMonth),
    Declare<Move<DtBeginOfDecade>>(Id::BeginOfDecade),
    Declare<Move<DtBeginOfWeek>>(Id::BeginOfWeek),
    Declare<Move<DtBeginOfDay>>(Id::BeginOfDay),
    Declare<Move<DtReportDayNext, Dint, Dint>>(Id::ReportDayNext),
    Declare<Move<DtReportDayPrev, Dint, Dint>>(Id::ReportDayPrev),
    Declare<CountReportDays>(Id::ReportDaysCount),
    Declare<ToUnixTime>(Id::DtToUnix),
    Declare<FromUnixTime>(Id::UnixToDt),
    Declare<PackTime>(Id::PackT),
    Declare<UnpackTime>(Id::UnpackT),
};

}  // namespace

std::span<const Function> CalendarFunctions() {
    return kFunctions;
}

}  // namespace velmora::vm
