#include "runtime/io/snmpio/variable_value.h"

#include <algorithm>
#include <array>

#include "core/text/numbers.h"
#include "core/text/printf.h"
#include "core/text/strings.h"
#include "runtime/io/frame/chain_matcher.h"

namespace velmora::snmp {
namespace {

constexpr double kTwoTo32 = 4294967296.0;
constexpr std::uint64_t kTicksToMs = 10;

struct KindRow {
    int kind;
    std::uint8_t expected;
};

constexpr KindRow kKinds[] = {
    {kKindBoolean, 0},
    {kKindInteger, kAsnInteger},
    {kKindBitString, kAsnBitString},
    {kKindOctetString, kAsnOctetString},
    {kKindCounter, kAsnCounter},
    {kKindGauge, kAsnCounter},
    {kKindTimeTicks, kAsnTimeTicks},
    {kKindDisplayString, kAsnOctetString},
    {kKindCounter64, kAsnCounter64},
    {kKindFloat, kAsnFloat},
    {kKindDouble, kAsnDouble},
    {kKindDateTimeText, kAsnOctetString},
    {kKindIntegerText, kAsnOctetString},
};

struct TypeRow {
    std::uint8_t type;
    std::string_view name;
};

constexpr TypeRow kTypeNames[] = {
    {kAsnInteger, "INTEGER"},
    {kAsnBitString, "BIT STRING"},
    {kAsnOctetString, "OCTET STRING"},
    {kAsnNull, "NULL"},
    {kAsnObjectId, "Object Identifier"},
    {kAsnIpAddress, "IP Address"},
    {kAsnCounter, "Counter"},
    {kAsnGauge, "Gauge"},
    {kAsnTimeTicks, "TimeTicks"},
    {kAsnOpaque, "Opaque"},
    {kAsnNsap, "NSAP"},
    {kAsnCounter64, "Counter64"},
    {kAsnUInteger, "UInteger"},
    {kAsnOpaqueCounter64, "Opaque Counter64"},
    {kAsnOpaqueFloat, "Opaque Float"},
    {kAsnOpaqueDouble, "Opaque Double"},
    {kAsnOpaqueI64, "Opaque I64"},
    {kAsnOpaqueU64, "Opaque U64"},
    {kAsnNoSuchObject, "No Such Object"},
    {kAsnNoSuchInstance, "No Such Instance"},
};

// The stored type under which a received one is kept; NULL for those that carry no number or text.
std::uint8_t StoredType(std::uint8_t received) {
    switch (received) {
        case kAsnInteger: return kAsnInteger;
        case kAsnBitString: return kAsnBitString;
        case kAsnOctetString:
        case kAsnIpAddress:
        case kAsnOpaque: return kAsnOctetString;
        case kAsnCounter:
        case kAsnGauge:
        case kAsnUInteger: return kAsnCounter;
        case kAsnTimeTicks: return kAsnTimeTicks;
        case kAsnCounter64:
        case kAsnOpaqueCounter64:
        case kAsnOpaqueI64:
        case kAsnOpaqueU64: return kAsnCounter64;
        case kAsnOpaqueFloat: return kAsnFloat;
        case kAsnOpaqueDouble: return kAsnDouble;
        default: return kAsnNull;
    }
}

bool IsStoredType(std::uint8_t type) {
    constexpr std::uint8_t kStored[] = {kAsnInteger,   kAsnBitString, kAsnOctetString, kAsnCounter,
                                        kAsnTimeTicks, kAsnCounter64, kAsnFloat,       kAsnDouble};
    return std::ranges::find(kStored, type) != std::end(kStored);
}

bool DecodeText(const SnmpVarBind& bind, std::string& text) {
    text.assign(bind.valueLength + 1, '\0');
    std::uint8_t type = 0;
    std::size_t length = 0;
    const std::span<std::byte> out = std::as_writable_bytes(std::span{text});
    // The bit string keeps its first byte, the count of unused bits, as the bits are counted from it.
    const bool read = bind.type == kAsnBitString ? AsnParseBitstring(bind.value, type, out, length)
                                                 : AsnParseString(bind.value, type, out, length);
    if (!read) return false;
    text.resize(length);
    return true;
}

std::optional<double> ElementValue(const VarValue& value, const Conversion& conversion) {
    const auto index = static_cast<std::size_t>(conversion.index);
    if (conversion.kind == kHwBit) {
        constexpr int kBitsPerByte = 8;
        if (index >= value.text.size() * kBitsPerByte) return std::nullopt;
        const auto byte = static_cast<unsigned char>(value.text[index / kBitsPerByte]);
        return byte & (1U << (index % kBitsPerByte));
    }
    if (index >= value.text.size()) return std::nullopt;
    return static_cast<signed char>(value.text[index]);
}

std::optional<double> DateValue(const VarValue& value, const Conversion& conversion) {
    if (conversion.dates == nullptr) return std::nullopt;
    int error = 0;
    const double dateTime = DtStrToDateTimeEx(value.text, &error, *conversion.dates);
    if (error != 0) return std::nullopt;
    return dateTime;
}

std::optional<double> TextIntegerValue(const VarValue& value) {
    const std::optional<std::int64_t> number = ParseCInteger(value.text);
    if (!number) return std::nullopt;
    return static_cast<double>(*number);
}

}  // namespace

std::uint8_t ExpectedType(int kind) {
    for (const KindRow& row : kKinds) {
        if (row.kind == kind) return row.expected;
    }
    return 0;
}

void VarValue::Take(const SnmpVarBind& bind) {
    if (bind.value.empty() && bind.type != kAsnNull) return;
    received = bind.type;
    stored = StoredType(bind.type);
    std::uint8_t type = 0;
    switch (stored) {
        case kAsnInteger: good = AsnParseInt(bind.value, type, integer); break;
        case kAsnBitString:
        case kAsnOctetString: good = DecodeText(bind, text); break;
        case kAsnCounter:
        case kAsnTimeTicks: good = AsnParseUnsignedInt(bind.value, type, unsignedInteger); break;
        case kAsnCounter64: good = AsnParseUnsignedInt64(bind.value, type, wide); break;
        case kAsnFloat: good = AsnParseFloat(bind.value, type, single); break;
        case kAsnDouble: good = AsnParseDouble(bind.value, type, twice); break;
        default: good = false;
    }
}

std::string VarValue::ValueText() const {
    constexpr std::size_t kShownBytes = 16;
    switch (stored) {
        case kAsnInteger: return StrPrintf("%d", integer);
        case kAsnBitString:
            return StrBinToHex(std::as_bytes(std::span{text}).first(std::min(text.size(), kShownBytes)));
        case kAsnOctetString: return text;
        case kAsnCounter:
        case kAsnTimeTicks: return StrPrintf("%u", unsignedInteger);
        case kAsnCounter64: return StrPrintf("%.15g", wide.high * kTwoTo32 + wide.low);
        case kAsnFloat: return StrPrintf("%.15g", single);
        case kAsnDouble: return StrPrintf("%.15g", twice);
        default: return "?";
    }
}

std::optional<double> PointValue(const VarValue& value, const Conversion& conversion) {
    if (!value.good || conversion.expected == 0 || value.stored != conversion.expected ||
        !IsStoredType(conversion.expected)) {
        return std::nullopt;
    }
    if (conversion.kind == kHwBit || conversion.kind == kHwByte) return ElementValue(value, conversion);
    switch (conversion.kind) {
        case kKindInteger: return value.integer;
        case kKindBitString: return 0;
        case kKindCounter:
        case kKindGauge: return value.unsignedInteger;
        case kKindTimeTicks: return static_cast<std::uint32_t>(value.unsignedInteger * kTicksToMs);
        case kKindCounter64: return value.wide.high * kTwoTo32 + value.wide.low;
        case kKindFloat: return value.single;
        case kKindDouble: return value.twice;
        case kKindDateTimeText: return DateValue(value, conversion);
        case kKindIntegerText: return TextIntegerValue(value);
        default: return std::nullopt;  // strings without an element have no number
    }
}

std::string_view TypeName(std::uint8_t type) {
    for (const TypeRow& row : kTypeNames) {
        if (row.type == type) return row.name;
    }
    return {};
}

}  // namespace velmora::snmp
