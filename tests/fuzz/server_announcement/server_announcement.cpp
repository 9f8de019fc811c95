// The datagrams that anybody on the LAN can send to the discovery port.
#include "server/interfaces/discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::ParseServerAnnouncement(std::as_bytes(std::span{data, size}));
    return 0;
}
