// The lines of a probe's print of one raw record: "<label padded><value>\t\tGOOD", each field read by its kind.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/os/bytes.h"
#include "runtime/core/time/date_time.h"
#include "tools/probes/frame/devices.h"

namespace velmora::probe {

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

template <class T>
T LoadAt(ByteView record, int offset) {
    T value{};
    if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof value <= record.size()) {
        std::memcpy(&value, record.data() + offset, sizeof value);
    }
    return value;
}

std::string FieldText(ByteView record, const RecordField& field);

void PrintRecord(ByteView record, std::span<const RecordField> fields, int width, bool good);

}  // namespace velmora::probe
