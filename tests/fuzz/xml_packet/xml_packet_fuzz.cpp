// The XML data packet reader takes any bytes: a packet or an EDataSetError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/data/errors.h"
#include "platform/data/xml_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        velmora::ReadXmlDataPacket({reinterpret_cast<const char*>(data), size});
    } catch (const velmora::EDataSetError&) {
    }
    return 0;
}
