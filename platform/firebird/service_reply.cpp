#include "platform/firebird/service_reply.h"

#include <ibase.h>

#include <cstdint>

namespace velmora {
namespace {

constexpr std::size_t kTextLengthSize = 2;
constexpr std::size_t kNumberSize = 4;

std::uint32_t LittleEndian(std::string_view bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

}  // namespace

std::optional<ServiceReply> ParseServiceReply(std::string_view reply, const char item) {
    ServiceReply parsed;
    const auto take = [&reply](std::size_t size) -> std::optional<std::string_view> {
        if (reply.size() < size) return std::nullopt;
        const std::string_view bytes = reply.substr(0, size);
        reply.remove_prefix(size);
        return bytes;
    };
    bool sawItem = false;
    while (const auto tag = take(1)) {
        switch (const char kind = (*tag)[0]) {
            case isc_info_end: return sawItem ? std::optional{parsed} : std::nullopt;
            case isc_info_truncated:
            case isc_info_data_not_ready:
            case isc_info_svc_timeout: parsed.complete = false; break;
            case isc_info_svc_running: {
                const auto number = take(kNumberSize);
                if (!number) return std::nullopt;
                parsed.running = LittleEndian(*number) != 0;
                break;
            }
            default: {
                const auto length = take(kTextLengthSize);
                if (kind != item || !length) return std::nullopt;
                const auto value = take(LittleEndian(*length));
                if (!value) return std::nullopt;
                parsed.value = *value;
                sawItem = true;
                break;
            }
        }
    }
    return std::nullopt;  // a reply always ends with its end tag
}

}  // namespace velmora
