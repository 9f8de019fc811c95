#include "drivers/field/snmpclient/messages.h"

#include <limits>

#include "core/text/strings.h"
#include "drivers/common/line_log.h"
#include "drivers/field/snmpclient/snmpclient.h"

namespace velmora::snmp {
namespace {

constexpr std::uint8_t kLongLength = 0x80;
constexpr std::uint8_t kTwoLengthBytes = 0x82;
constexpr std::uint8_t kFirstPdu = 0xA0;
constexpr std::uint8_t kLastPdu = 0xA8;
constexpr std::int32_t kVersion1 = 0;
constexpr std::int32_t kVersion2c = 1;

struct Header {
    std::uint8_t tag = 0;
    std::size_t length = 0;
};

// Long lengths of up to four bytes; the content must lie within the input.
Header ReadHeader(ByteReader& in) {
    Header header{.tag = in.U8()};
    const std::uint8_t first = in.U8();
    if ((first & kLongLength) == 0) {
        header.length = first;
    } else {
        const int count = first & ~kLongLength;
        if (count < 1 || count > 4) in.Fail();
        for (int i = 0; i < count && in.Ok(); ++i) header.length = header.length << 8 | in.U8();
    }
    if (header.length > in.Remaining()) in.Fail();
    return header;
}

ByteView ReadContent(ByteReader& in, std::uint8_t tag) {
    const Header header = ReadHeader(in);
    if (header.tag != tag) in.Fail();
    return in.Take(header.length);
}

std::int32_t ReadInteger(ByteReader& in) {
    const ByteView content = ReadContent(in, kAsnInteger);
    if (content.empty() || content.size() > sizeof(std::int32_t)) {
        in.Fail();
        return 0;
    }
    // Sign-extended from the first byte.
    std::int32_t value = static_cast<std::int8_t>(content[0]);
    for (std::size_t i = 1; i < content.size(); ++i) {
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 8 |
                                          std::to_integer<std::uint8_t>(content[i]));
    }
    return value;
}

void WriteInteger(ByteWriter& out, std::int32_t value) {
    std::size_t size = sizeof value;
    // The shortest two's complement: drop a leading byte that only repeats the sign of the next.
    while (size > 1) {
        const std::int32_t top = value >> (8 * (size - 1)) & 0xFF;
        const bool nextNegative = (value >> (8 * (size - 2)) & 0x80) != 0;
        if (!((top == 0 && !nextNegative) || (top == 0xFF && nextNegative))) break;
        --size;
    }
    out.U8(kAsnInteger).U8(static_cast<std::uint8_t>(size));
    for (std::size_t i = size; i > 0; --i) out.U8(static_cast<std::uint8_t>(value >> (8 * (i - 1))));
}

void WriteLongHeader(ByteWriter& out, std::uint8_t tag, std::size_t length) {
    out.U8(tag).U8(kTwoLengthBytes).U16Be(static_cast<std::uint16_t>(length));
}

}  // namespace

Bytes BuildRequest(std::uint8_t pdu, std::string_view community, std::int32_t requestId, ByteView bindings) {
    constexpr std::size_t kShortestLong = 128;
    constexpr std::size_t kLongHeader = 4;
    if (community.size() >= kShortestLong) return {};

    Bytes fields;
    ByteWriter pduFields{fields};
    WriteInteger(pduFields, requestId);
    WriteInteger(pduFields, 0);  // error-status
    WriteInteger(pduFields, 0);  // error-index
    WriteLongHeader(pduFields, kAsnSequence, bindings.size());
    pduFields.Append(bindings);

    const std::size_t inner = 3 + 2 + community.size() + kLongHeader + fields.size();
    if (kLongHeader + inner > kSnmpMaxDatagram) return {};
    Bytes message;
    ByteWriter out{message};
    WriteLongHeader(out, kAsnSequence, inner);
    WriteInteger(out, kVersion1);
    out.U8(kAsnOctetString).U8(static_cast<std::uint8_t>(community.size())).Text(community);
    WriteLongHeader(out, pdu, fields.size());
    out.Append(fields);
    return message;
}

std::optional<Response> ParseResponse(ByteView datagram, std::int32_t requestId) {
    ByteReader whole{datagram};
    ByteReader message{ReadContent(whole, kAsnSequence)};
    const std::int32_t version = ReadInteger(message);
    ReadContent(message, kAsnOctetString);
    const Header pdu = ReadHeader(message);
    ByteReader fields{message.Take(pdu.length)};
    if (!message.Ok() || pdu.tag < kFirstPdu || pdu.tag > kLastPdu) return std::nullopt;

    Response response;
    const std::int32_t id = ReadInteger(fields);
    response.errorStatus = ReadInteger(fields);
    response.errorIndex = ReadInteger(fields);
    response.bindings = ReadContent(fields, kAsnSequence);
    if (!fields.Ok() || (version != kVersion1 && version != kVersion2c) || id != requestId) return std::nullopt;
    return response;
}

std::string DumpMasked(ByteView message) {
    std::string text = DumpAsHex(message);
    ByteReader in{message};
    ReadHeader(in);
    ReadContent(in, kAsnInteger);
    const std::size_t start = message.size() - in.Remaining();
    const ByteView community = ReadContent(in, kAsnOctetString);
    if (!in.Ok()) return text;
    const std::size_t first = (start + 2) * 2;
    const std::size_t last = std::min(text.size(), first + community.size() * 2);
    for (std::size_t i = first; i < last; ++i) text[i] = '*';
    return text;
}

std::string_view ErrorStatusName(std::int32_t status) {
    // Version 1 defines the first six; version 2 adds the rest, which agents of either version may send.
    constexpr std::string_view kNames[] = {
        "noError",
        "tooBig",
        "noSuchName",
        "badValue",
        "readOnly",
        "genErr",
        "noAccess",
        "wrongType",
        "wrongLength",
        "wrongEncoding",
        "wrongValue",
        "noCreation",
        "inconsistentValue",
        "resourceUnavailable",
        "commitFailed",
        "undoFailed",
        "authorizationError",
        "notWritable",
        "inconsistentName",
    };
    if (status < 0 || static_cast<std::size_t>(status) >= std::size(kNames)) return "unknown";
    return kNames[status];
}

int ParseOid(std::string_view text, std::span<std::int32_t> out) {
    // As OIDs are printed by the usual tools: ".1.3.6.1" is 1.3.6.1.
    if (text.starts_with('.')) text.remove_prefix(1);
    const std::size_t capacity = out.empty() ? kSnmpMaxOidLength : out.size();
    int count = 0;
    std::uint32_t field = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] >= '0' && text[i] <= '9') {
            field = field * 10 + static_cast<std::uint32_t>(text[i] - '0');
            continue;
        }
        if (!end && text[i] != '.') return -1;
        // A trailing dot ends the text without a field of its own, and so does an empty text.
        if (end && (text.empty() || text.back() == '.')) break;
        if (static_cast<std::size_t>(count) < capacity) {
            if (!out.empty()) out[count] = static_cast<std::int32_t>(field);
            ++count;
        } else if (!out.empty()) {
            break;
        }
        field = 0;
    }
    return count;
}

std::string OidText(std::span<const std::int32_t> oid) {
    std::string text;
    for (std::size_t i = 0; i < oid.size(); ++i) {
        if (i > 0) text += '.';
        text += std::to_string(static_cast<std::uint32_t>(oid[i]));
    }
    return text;
}

}  // namespace velmora::snmp
