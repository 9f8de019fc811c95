#include "tools/probes/meters/record_print.h"

#include "runtime/core/format/formats.h"

namespace velmora::probe {
namespace {

std::string TextAt(ByteView record, int offset, std::size_t size) {
    if (offset < 0 || static_cast<std::size_t>(offset) + size > record.size()) return {};
    const std::string_view text = AsText(record.subspan(offset, size));
    return std::string{text.substr(0, text.find('\0'))};
}

double PackedBcd(ByteView record, int offset) {
    constexpr int kBytes = 8;
    double value = 0;
    for (int byte = 0; byte < kBytes; ++byte) {
        const auto code = LoadAt<std::uint8_t>(record, offset + byte);
        value = value * 100 + (code >> 4) * 10 + (code & 0xF);
    }
    return value;
}

}  // namespace

std::string FieldText(ByteView record, const RecordField& field) {
    const int at = field.offset;
    switch (field.kind) {
        case FieldKind::Int8: return StrPrintf("%d", LoadAt<std::int8_t>(record, at));
        case FieldKind::Int16: return StrPrintf("%d", LoadAt<std::int16_t>(record, at));
        case FieldKind::Int32: return StrPrintf("%d", LoadAt<std::int32_t>(record, at));
        case FieldKind::Real32: return StrPrintf("%f", LoadAt<float>(record, at));
        case FieldKind::Real64: return StrPrintf("%f", LoadAt<double>(record, at));
        case FieldKind::UnixTime: return DtDateTimeToStr(DtUnixTimeToDateTime(LoadAt<std::int32_t>(record, at)));
        case FieldKind::Text16: return TextAt(record, at, 16);
        case FieldKind::Text32: return TextAt(record, at, 31);
        case FieldKind::PackedBcd8: return StrPrintf("%f", PackedBcd(record, at));
        case FieldKind::Crc16:
            return StrPrintf("0x%08X", static_cast<std::uint32_t>(std::int32_t{LoadAt<std::int16_t>(record, at)}));
    }
    return {};
}

void PrintRecord(ByteView record, std::span<const RecordField> fields, int width, bool good) {
    for (const RecordField& field : fields) PrintValue(field.label, width, FieldText(record, field), good);
}

}  // namespace velmora::probe
