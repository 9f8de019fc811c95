// The retention image, as it lies in a file or a section: a header as long as eight records, then one record for
// each point number.
#pragma once

#include <cstdint>

#include "core/records/fixed_text.h"
#include "core/records/flag_set.h"
#include "core/records/point_status.h"

namespace velmora {

constexpr std::uint32_t kDboperLabel = 0x344F4244;  // "DBO4"
constexpr std::int32_t kDboperVersion = 403;

struct [[gnu::packed]] DboperHeader {
    std::uint32_t label = 0;
    std::uint32_t crc32 = 0;  // of everything after it
    std::int32_t version = 0;
    std::int32_t recordSize = 0;
    std::int32_t capacity = 0;  // of the point table
    std::int32_t nodeId = 0;
    FixedText<40> projectGuid;
    FixedText<60> timeZone;
    std::uint8_t reserved[36] = {};
};
static_assert(sizeof(DboperHeader) == 160);

enum class DboperFlags : std::uint8_t {
    Status = 0x1,    // the status is retained
    Value = 0x2,     // the value is retained
    Mono = 0x10,     // the point exists on one computer of a pair only
    Changed = 0x20,  // not yet copied to the durable medium
};
VELMORA_FLAGS(DboperFlags);

struct [[gnu::packed]] DboperRecord {
    std::uint16_t crc16 = 0;  // of everything after it
    FlagSet<DboperFlags> flags;
    std::uint8_t valueType = 0;
    std::int32_t pointId = 0;
    PointStatusWord status;
    double value = 0;
};
static_assert(sizeof(DboperRecord) == 20);

constexpr int kDboperHeaderRecords = sizeof(DboperHeader) / sizeof(DboperRecord);

}  // namespace velmora
