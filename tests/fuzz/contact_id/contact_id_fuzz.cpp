// What one read of an alarm receiver may give: any bytes, checked as a message; an accepted number decodes in range.
#include <cstdlib>

#include "drivers/field/alarmcid/message.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const alarmcid::MessageCheck check = alarmcid::CheckMessage({reinterpret_cast<const std::byte*>(data), size});
    if (check.verdict != alarmcid::Verdict::Accepted) return 0;
    const alarmcid::ContactIdEvent event = alarmcid::DecodeEvent(check.number);
    if (check.number < 0 || check.number > 999999999 || event.type > 9 || event.code > 999 || event.group > 99 ||
        event.zone > 999)
        std::abort();
    return 0;
}
