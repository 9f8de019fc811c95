// An ASDU from an IEC 60870-5 station, with the field sizes of either kind of line.
#include <algorithm>
#include <cstdlib>

#include "drivers/field/iecmaster/messages.h"

using namespace velmora;
using namespace velmora::iec60870;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kCapacity = 100;
    constexpr double kNow = 45000.5;
    LogSetLevel(0);
    for (const IecLineType type : {IecLineType::Serial, IecLineType::Tcp}) {
        ObjectReader reader{std::as_bytes(std::span{data, size}), UsualSizes(type)};
        IecObjects objects;
        if (reader.HasHead()) reader.ReadInto(objects, kCapacity, kNow, LineLog{"fuzz"});
        if (objects.size() > kCapacity || objects.size() * TypeOf(reader.Head().typeId).ElementSize() > size)
            std::abort();
        // All that the head announces, up to the capacity, or nothing.
        const std::size_t announced = std::min<std::size_t>(reader.Head().count, kCapacity);
        if (!objects.empty() && objects.size() != announced) std::abort();
    }
    return 0;
}
