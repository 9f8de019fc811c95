// How the server writes a moment into its files and answers: "05.03.2021 14:07:09".
#pragma once

#include <string>

#include "platform/base/date_time.h"

namespace velmora {

inline std::string FullStamp(double dateTime) {
    return FormatDateTime("dd.mm.yyyy hh:nn:ss", dateTime, InvariantFormatSettings());
}

// Without the time at exactly midnight.
inline std::string ShortStamp(double dateTime) {
    return DateTimeToStr(dateTime, InvariantFormatSettings());
}

}  // namespace velmora
