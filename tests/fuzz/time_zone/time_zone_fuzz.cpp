// A zone text that is accepted converts times by at most a day, and is accepted again once it has been written.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/time/time_zone.h"

namespace velmora {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int errorPosition = 0;
    const auto zone = TzStrToTimeZone({reinterpret_cast<const char*>(data), size}, &errorPosition);
    if (zone.has_value() != (errorPosition == 0)) std::abort();
    if (!zone) return 0;

    constexpr double kMaxShift = 1.001;
    for (const double time : {44197.5, 44378.5}) {
        if (std::fabs(DtUtcTimeToTzTime(time, *zone) - time) > kMaxShift) std::abort();
        if (std::fabs(DtTzTimeToUtcTime(time, *zone) - time) > kMaxShift) std::abort();
    }
    if (!TzStrToTimeZone(TzTimeZoneToStr(*zone))) std::abort();
    return 0;
}

}  // namespace velmora
