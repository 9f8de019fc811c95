// Whole SNMP messages: the requests that the driver sends and the responses that it takes. No I/O and no clock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/bytes.h"

namespace velmora::snmp {

constexpr std::uint8_t kGetRequest = 0xA0;
constexpr std::uint8_t kSetRequest = 0xA3;

// Version 1, with every constructed header in the two-byte long form. Empty when it would not fit in a datagram.
Bytes BuildRequest(std::uint8_t pdu, std::string_view community, std::int32_t requestId, ByteView bindings);

struct Response {
    std::int32_t errorStatus = 0;
    std::int32_t errorIndex = 0;
    ByteView bindings;  // the content of the variable-binding list, inside the datagram
};

// A message of version 0 or 1 whose PDU carries `requestId`; anything else is not our answer.
std::optional<Response> ParseResponse(ByteView datagram, std::int32_t requestId);

// "noSuchName" for 2, and so on; "unknown" for a status that no version of the protocol defines.
std::string_view ErrorStatusName(std::int32_t status);

// The hexadecimal dump of a message, with the community shown as asterisks.
std::string DumpMasked(ByteView message);

// See SnmpclientStrToOid and SnmpclientOidToStr.
int ParseOid(std::string_view text, std::span<std::int32_t> out);
std::string OidText(std::span<const std::int32_t> oid);

}  // namespace velmora::snmp
