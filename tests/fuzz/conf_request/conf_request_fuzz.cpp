// Any bytes as what a node sends to the configuration service.
#include <cassert>

#include "server/projecthub/conf/conf_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    ByteReader in{std::as_bytes(std::span{data, size})};
    try {
        while (!in.AtEnd()) {
            const auto head = in.Read<ConfFrame>();
            const std::size_t bodySize = ConfBodySize(head);
            assert(bodySize <= sizeof(std::int32_t) + kConfMaxQuerySize);
            assert(ParseConfRequest(head, in.Take(bodySize)).text.find('\0') == std::string::npos);
        }
    } catch (const EConfViolation&) {
    }
    return 0;
}
