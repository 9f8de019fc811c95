// Link packets come from other nodes. Whatever unpacks must stay within its input and pack again.
#include <cstdint>
#include <cstdlib>

#include "core/queues/link_packing.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> packet = std::as_bytes(std::span{data, size});
    ForEachPackedPoint(packet, [](int pointNo, const PointRuntime& point) {
        std::byte item[kLinkPointMaxSize];
        const int length = LinkPackPoint(pointNo, point, item);
        if (length == 0 || LinkUnpackPoint(item, nullptr, nullptr) != length) std::abort();
    });
    ForEachPackedEvent(packet, [](int eventNo, const EventRuntime& event) {
        std::byte item[kLinkEventMaxSize];
        EventRuntime again;
        const int length = LinkPackEvent(eventNo, event, item);
        if (length == 0 || LinkUnpackEvent(item, &again, nullptr) != length || again.text != event.text) std::abort();
    });
    return 0;
}
