// The binary times of IEC 60870-5-4, as they stand in a frame.
// No zone is applied in either direction, and the caller supplies the present time.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::iec60870 {

struct [[gnu::packed]] Cp24Time {
    std::uint16_t milliseconds = 0;  // of the minute
    std::uint8_t minute = 0;         // with RES1 and IV
};
static_assert(sizeof(Cp24Time) == 3);

struct [[gnu::packed]] Cp56Time {
    Cp24Time inHour{};
    std::uint8_t hour = 0;  // with SU
    std::uint8_t day = 0;   // with the day of the week
    std::uint8_t month = 0;
    std::uint8_t year = 0;  // of the century
};
static_assert(sizeof(Cp56Time) == 7);

Cp24Time IecEncodeCP24Time(double dateTime);
Cp56Time IecEncodeCP56Time(double dateTime);

// The nearest moment with the tag's minute and second; `now` for an invalid tag or one beyond the tolerance.
double IecCompleteCP24Time(Cp24Time tag, int toleranceMs, double now);
double IecDecodeCP56Time(Cp56Time tag);

std::string IecFormatCP24Time(Cp24Time tag);
std::string IecFormatCP56Time(Cp56Time tag);

}  // namespace velmora::iec60870
