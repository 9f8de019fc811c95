// What an agent may send back: the input is taken as a datagram, and its binding list, or else the input itself, as the
// records that SnmpclientGetData hands out, each value decoded by every parser that callers use.
#include <cstdlib>

#include "core/log/log.h"
#include "drivers/field/snmpclient/messages.h"
#include "drivers/field/snmpclient/snmpclient.h"

using namespace velmora;

namespace {

void DecodeValue(ByteView value) {
    std::uint8_t type = 0;
    std::int32_t integer = 0;
    std::uint32_t unsignedInteger = 0;
    SnmpCounter64 wide;
    float single = 0;
    double twice = 0;
    std::array<std::byte, 64> text{};
    std::array<std::int32_t, kSnmpMaxOidLength> oid{};
    std::size_t length = 0;
    ByteView content;
    AsnParseHeader(value, type, content);
    AsnParseInt(value, type, integer);
    AsnParseUnsignedInt(value, type, unsignedInteger);
    AsnParseUnsignedInt64(value, type, wide);
    AsnParseSignedInt64(value, type, wide);
    AsnParseFloat(value, type, single);
    AsnParseDouble(value, type, twice);
    if (AsnParseString(value, type, text, length) && length > text.size()) std::abort();
    if (AsnParseBitstring(value, type, text, length) && length > text.size()) std::abort();
    if (AsnParseObjid(value, type, oid, length) && length > oid.size()) std::abort();
    AsnParseNull(value, type);
}

void DecodeRecords(ByteView records) {
    SnmpVarBind bind;
    while (!records.empty()) {
        const std::size_t before = records.size();
        if (!SnmpParseVarOp(records, bind)) break;
        if (records.size() >= before || bind.nameLength > bind.name.size()) std::abort();
        DecodeValue(bind.value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LogSetLevel(0);
    const ByteView input{reinterpret_cast<const std::byte*>(data), size};
    snmp::DumpMasked(input);
    if (const std::optional<snmp::Response> response = snmp::ParseResponse(input, 1)) {
        Bytes record;
        ByteWriter{record}
            .I32Le(1)
            .I32Le(static_cast<std::int32_t>(response->bindings.size()))
            .Append(response->bindings);
        DecodeRecords(record);
    }
    DecodeRecords(input);
    return 0;
}
