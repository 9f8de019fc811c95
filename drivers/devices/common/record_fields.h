// The fields of a raw record that a flow computer sends, as the task's dump and the probe print them: a label, an
// offset in the record's data and a kind, and the field's text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/format/formats.h"
#include "core/text/printf.h"
#include "core/time/date_time.h"
#include "platform/os/bytes.h"

namespace velmora {

enum class FieldKind {
    Int8,
    Int16,
    Int32,
    Real32,    // "%f"
    Real64,    // "%f"
    UnixTime,  // seconds since 1970, as a date-time
    Text16,
    Text32,      // up to its 31st character
    PackedBcd8,  // "%f" of its exact value
    Crc16,       // as a signed 16-bit value widened, "0x%08X"
};

struct RecordField {
    std::string_view label;
    int offset;
    FieldKind kind;
};

// The value at `offset`, or 0 where the record is too short.
template <class T>
T LoadAt(ByteView record, int offset) {
    T value{};
    if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof value <= record.size()) {
        std::memcpy(&value, record.data() + offset, sizeof value);
    }
    return value;
}

inline std::string FieldText(ByteView record, const RecordField& field) {
    const int at = field.offset;
    const auto text = [&](std::size_t size) {
        if (at < 0 || static_cast<std::size_t>(at) + size > record.size()) return std::string{};
        const std::string_view chars = AsText(record.subspan(at, size));
        return std::string{chars.substr(0, chars.find('\0'))};
    };
    switch (field.kind) {
        case FieldKind::Int8: return StrPrintf("%d", LoadAt<std::int8_t>(record, at));
        case FieldKind::Int16: return StrPrintf("%d", LoadAt<std::int16_t>(record, at));
        case FieldKind::Int32: return StrPrintf("%d", LoadAt<std::int32_t>(record, at));
        case FieldKind::Real32: return StrPrintf("%f", LoadAt<float>(record, at));
        case FieldKind::Real64: return StrPrintf("%f", LoadAt<double>(record, at));
        case FieldKind::UnixTime: return DtDateTimeToStr(DtUnixTimeToDateTime(LoadAt<std::int32_t>(record, at)));
        case FieldKind::Text16: return text(16);
        case FieldKind::Text32: return text(31);
        case FieldKind::PackedBcd8: {
            constexpr int kBytes = 8;
            double value = 0;
            for (int byte = 0; byte < kBytes; ++byte) {
                const auto code = LoadAt<std::uint8_t>(record, at + byte);
                value = value * 100 + (code >> 4) * 10 + (code & 0xF);
            }
            return StrPrintf("%f", value);
        }
        case FieldKind::Crc16:
            return StrPrintf("0x%08X", static_cast<std::uint32_t>(std::int32_t{LoadAt<std::int16_t>(record, at)}));
    }
    return {};
}

}  // namespace velmora
