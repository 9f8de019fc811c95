// Durations: signed numbers of milliseconds in a double, valid up to a thousand years either way.
// They are split into the same record as date-times.
#pragma once

#include "core/time/date_time.h"
#include "platform/os/export.h"

namespace velmora {

inline constexpr double kMaxDuration = 1000.0 * 365 * kMsPerDay;

VELMORA_API DtRecord TmDecodeTime(double milliseconds);
// No field is checked, and a sign of 0 gives 0.
VELMORA_API double TmEncodeTime(const DtRecord& fields);
VELMORA_API TimeValidity TmValidateTime(double milliseconds);
// -1, 0 or 1, with a tolerance of one millisecond.
VELMORA_API int TmCompareTime(double a, double b);

}  // namespace velmora
