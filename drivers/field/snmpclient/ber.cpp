// The BER exports: net-snmp's coder behind fixed widths. Its `long` and `oid` are 64-bit here, the values that cross
// our exports are 32-bit, so every number is converted on the way in and out.
// net-snmp's headers must come in this order.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/types.h>
#include <net-snmp/library/asn1.h>
#include <net-snmp/library/snmp.h>
// clang-format on

#include <cstring>

#include "core/log/log.h"
#include "drivers/field/snmpclient/snmpclient.h"

namespace velmora {
namespace {

static_assert(kAsnOpaqueFloat == ASN_OPAQUE_FLOAT && kAsnOpaqueDouble == ASN_OPAQUE_DOUBLE);
static_assert(kAsnOpaqueCounter64 == ASN_OPAQUE_COUNTER64 && kAsnOpaqueI64 == ASN_OPAQUE_I64);

// net-snmp takes non-const buffers, but its parsers only read them.
u_char* In(ByteView data) {
    return reinterpret_cast<u_char*>(const_cast<std::byte*>(data.data()));
}

template <class Number>
bool ReadNumber(ByteView data, Number& value) {
    if (data.size() != sizeof(Number)) return false;
    std::memcpy(&value, data.data(), sizeof value);
    return true;
}

// The value in the form that snmp_build_var_op expects for the type, or false for a type or size it cannot take.
struct NativeValue {
    std::uint8_t type = 0;
    long integer = 0;
    u_long unsignedInteger = 0;
    counter64 wide{};
    float single = 0;
    double twice = 0;
    std::array<oid, kSnmpMaxOidLength> objectId{};
    ByteView bytes{};
    const void* pointer = nullptr;
    std::size_t size = 0;

    bool Take(std::uint8_t given, ByteView value) {
        type = given;
        switch (given) {
            case kAsnInteger: return Point(ReadInteger(value), &integer);
            case kAsnCounter:
            case kAsnGauge:
            case kAsnTimeTicks:
            case kAsnUInteger: return Point(ReadUnsigned(value), &unsignedInteger);
            case kAsnCounter64:
            case kAsnOpaqueCounter64:
            case kAsnOpaqueI64:
            case kAsnOpaqueU64: return Point(ReadWide(value), &wide);
            case kAsnFloat:
            case kAsnOpaqueFloat: type = kAsnOpaqueFloat; return Point(ReadNumber(value, single), &single);
            case kAsnDouble:
            case kAsnOpaqueDouble: type = kAsnOpaqueDouble; return Point(ReadNumber(value, twice), &twice);
            case kAsnObjectId: return ReadObjectId(value);
            case kAsnNull:
            case kAsnNoSuchObject:
            case kAsnNoSuchInstance:
            case kAsnEndOfMibView: return true;
            case kAsnOctetString:
            case kAsnBitString:
            case kAsnIpAddress:
            case kAsnOpaque:
            case kAsnNsap:
                pointer = value.data();
                size = value.size();
                return true;
            default: return false;
        }
    }

private:
    template <class Native>
    bool Point(bool read, Native* native) {
        pointer = native;
        size = sizeof(Native);
        return read;
    }

    bool ReadInteger(ByteView value) {
        std::int32_t read = 0;
        if (!ReadNumber(value, read)) return false;
        integer = read;
        return true;
    }

    bool ReadUnsigned(ByteView value) {
        std::uint32_t read = 0;
        if (!ReadNumber(value, read)) return false;
        unsignedInteger = read;
        return true;
    }

    bool ReadWide(ByteView value) {
        SnmpCounter64 read;
        if (!ReadNumber(value, read)) return false;
        wide = {.high = read.high, .low = read.low};
        return true;
    }

    bool ReadObjectId(ByteView value) {
        const std::size_t count = value.size() / sizeof(std::int32_t);
        if (value.size() % sizeof(std::int32_t) != 0 || count > objectId.size()) return false;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t part = 0;
            std::memcpy(&part, value.data() + i * sizeof part, sizeof part);
            objectId[i] = part;
        }
        pointer = objectId.data();
        size = count * sizeof(oid);
        return true;
    }
};

// Checks that the parser stayed inside `data`.
bool Inside(const u_char* end, ByteView data) {
    return end != nullptr && end >= In(data) && end <= In(data) + data.size();
}

}  // namespace

std::byte* SnmpBuildVarOp(std::span<std::byte> buffer, std::span<const std::int32_t> name, std::uint8_t type,
                          ByteView value) {
    if (name.size() > kSnmpMaxOidLength) return nullptr;
    std::array<oid, kSnmpMaxOidLength> native{};
    for (std::size_t i = 0; i < name.size(); ++i) native[i] = static_cast<std::uint32_t>(name[i]);
    NativeValue converted;
    if (!converted.Take(type, value)) return nullptr;

    std::size_t nameLength = name.size();
    std::size_t room = buffer.size();
    u_char* end =
        snmp_build_var_op(reinterpret_cast<u_char*>(buffer.data()), native.data(), &nameLength, converted.type,
                          converted.size, static_cast<u_char*>(const_cast<void*>(converted.pointer)), &room);
    return reinterpret_cast<std::byte*>(end);
}

bool SnmpParseVarOp(ByteView& records, SnmpVarBind& bind) {
    ByteReader reader{records};
    const std::int32_t number = reader.I32Le();
    const std::int32_t length = reader.I32Le();
    if (!reader.Ok() || length < 0 || static_cast<std::size_t>(length) > reader.Remaining()) return false;
    const ByteView binding = reader.Take(static_cast<std::size_t>(length));
    // The record is consumed in any case, so that one bad binding does not hide those after it.
    records = records.subspan(kSnmpVarDataHead + binding.size());

    bind = {.number = number};
    if (binding.empty()) return true;
    if (static_cast<std::uint8_t>(binding[0]) != kAsnSequence) {
        LogPrintf(kLogError, "ASN: %s header type %02X: expected %02X\n", "var_op",
                  static_cast<std::uint8_t>(binding[0]), kAsnSequence);
        return false;
    }
    std::array<oid, kSnmpMaxOidLength> name{};
    std::size_t nameLength = name.size();
    std::size_t rest = binding.size();
    u_char type = 0;
    std::size_t valueLength = 0;
    u_char* value = nullptr;
    const u_char* end = snmp_parse_var_op(In(binding), name.data(), &nameLength, &type, &valueLength, &value, &rest);
    if (!Inside(end, binding) || !Inside(value, binding) || nameLength > name.size()) return false;
    for (std::size_t i = 0; i < nameLength; ++i) bind.name[i] = static_cast<std::int32_t>(name[i]);
    bind.nameLength = nameLength;
    bind.type = type;
    bind.valueLength = valueLength;
    const auto offset = static_cast<std::size_t>(value - In(binding));
    bind.value = binding.subspan(offset);
    return true;
}

bool AsnParseHeader(ByteView data, std::uint8_t& type, ByteView& content) {
    std::size_t length = data.size();
    const u_char* start = asn_parse_header(In(data), &length, &type);
    if (!Inside(start, data) || length > static_cast<std::size_t>(In(data) + data.size() - start)) return false;
    content = data.subspan(static_cast<std::size_t>(start - In(data)), length);
    return true;
}

bool AsnParseLength(ByteView data, std::uint32_t& length, ByteView& rest) {
    if (data.empty()) return false;
    // It reads only as far as the length's own bytes say, so they must be there.
    const std::size_t needed = (std::to_integer<unsigned>(data[0]) & ASN_LONG_LEN) != 0
                                   ? 1 + (std::to_integer<unsigned>(data[0]) & ~ASN_LONG_LEN)
                                   : 1;
    if (needed > data.size()) return false;
    u_long native = 0;
    const u_char* end = asn_parse_length(In(data), &native);
    if (!Inside(end, data) || native > UINT32_MAX) return false;
    length = static_cast<std::uint32_t>(native);
    rest = data.subspan(static_cast<std::size_t>(end - In(data)));
    return true;
}

bool AsnParseSequence(ByteView data, std::uint8_t expected, ByteView& content) {
    std::uint8_t type = 0;
    return AsnParseHeader(data, type, content) && type == expected;
}

bool AsnParseInt(ByteView data, std::uint8_t& type, std::int32_t& value) {
    std::size_t length = data.size();
    long native = 0;
    if (!Inside(asn_parse_int(In(data), &length, &type, &native, sizeof native), data)) return false;
    value = static_cast<std::int32_t>(native);
    return true;
}

bool AsnParseUnsignedInt(ByteView data, std::uint8_t& type, std::uint32_t& value) {
    std::size_t length = data.size();
    u_long native = 0;
    if (!Inside(asn_parse_unsigned_int(In(data), &length, &type, &native, sizeof native), data)) return false;
    value = static_cast<std::uint32_t>(native);
    return true;
}

bool AsnParseString(ByteView data, std::uint8_t& type, std::span<std::byte> out, std::size_t& length) {
    std::size_t rest = data.size();
    length = out.size();
    return Inside(asn_parse_string(In(data), &rest, &type, reinterpret_cast<u_char*>(out.data()), &length), data);
}

bool AsnParseBitstring(ByteView data, std::uint8_t& type, std::span<std::byte> out, std::size_t& length) {
    std::size_t rest = data.size();
    length = out.size();
    return Inside(asn_parse_bitstring(In(data), &rest, &type, reinterpret_cast<u_char*>(out.data()), &length), data);
}

bool AsnParseObjid(ByteView data, std::uint8_t& type, std::span<std::int32_t> out, std::size_t& length) {
    std::array<oid, kSnmpMaxOidLength> native{};
    std::size_t rest = data.size();
    std::size_t count = std::min(out.size(), native.size());
    if (!Inside(asn_parse_objid(In(data), &rest, &type, native.data(), &count), data)) return false;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int32_t>(native[i]);
    length = count;
    return true;
}

bool AsnParseNull(ByteView data, std::uint8_t& type) {
    std::size_t rest = data.size();
    return Inside(asn_parse_null(In(data), &rest, &type), data);
}

bool AsnParseUnsignedInt64(ByteView data, std::uint8_t& type, SnmpCounter64& value) {
    std::size_t rest = data.size();
    counter64 native{};
    if (!Inside(asn_parse_unsigned_int64(In(data), &rest, &type, &native, sizeof native), data)) return false;
    value = {.high = static_cast<std::uint32_t>(native.high), .low = static_cast<std::uint32_t>(native.low)};
    return true;
}

bool AsnParseSignedInt64(ByteView data, std::uint8_t& type, SnmpCounter64& value) {
    std::size_t rest = data.size();
    counter64 native{};
    if (!Inside(asn_parse_signed_int64(In(data), &rest, &type, &native, sizeof native), data)) return false;
    value = {.high = static_cast<std::uint32_t>(native.high), .low = static_cast<std::uint32_t>(native.low)};
    return true;
}

bool AsnParseFloat(ByteView data, std::uint8_t& type, float& value) {
    std::size_t rest = data.size();
    return Inside(asn_parse_float(In(data), &rest, &type, &value, sizeof value), data);
}

bool AsnParseDouble(ByteView data, std::uint8_t& type, double& value) {
    std::size_t rest = data.size();
    return Inside(asn_parse_double(In(data), &rest, &type, &value, sizeof value), data);
}

}  // namespace velmora
