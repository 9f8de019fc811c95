// The records that decide what operators see: schemes, media files, and the names and colours of severities and
// status bits. Colours are 0x00BBGGRR; sources and files lie in the blob areas.
#pragma once

#include <cstdint>

#include "core/records/fixed_text.h"
#include "core/records/flag_set.h"
#include "core/records/point_status.h"

namespace velmora {

enum class SchemeFlags : std::uint32_t {
    Disabled = 0x1,  // F_DISABLED
};
VELMORA_FLAGS(SchemeFlags);

enum class SchemeType : std::int32_t {
    Scheme = 0,
    Template = 1,
};

enum class SchemeWindowType : std::int32_t {
    None = 0,
    Main = 1,
    Popup = 2,
    Dialog = 3,
};

struct [[gnu::packed]] SchemeRecord {
    std::int32_t schemeNo = 0;  // 0 in a free slot
    std::int32_t schemeId = 0;
    std::int32_t idno = 0;
    std::int32_t idblob = 0;  // change number of the source
    FlagSet<SchemeFlags> flags;
    SchemeType schemeType = {};
    std::int32_t templateNo = 0;
    SchemeWindowType windowType = {};
    FixedText<32> schemeName;
    FixedText<128> description;
    std::int32_t srcSize = 0;
    std::uint32_t srcCrc32 = 0;
};
static_assert(sizeof(SchemeRecord) == 200);

enum class MediaType : std::int32_t {
    None = 0,
    Image = 1,
    Sound = 2,
};

struct [[gnu::packed]] MediaRecord {
    std::int32_t mediaNo = 0;  // 0 in a free slot
    std::int32_t mediaId = 0;
    std::int32_t idno = 0;
    std::int32_t idblob = 0;  // change number of the file
    MediaType mediaType = {};
    FixedText<32> mediaName;
    FixedText<128> description;
    FixedText<8> fileExt;
    std::int32_t fileSize = 0;
    std::uint32_t fileCrc32 = 0;
    std::int32_t transColor = 0;
};
static_assert(sizeof(MediaRecord) == 200);

struct [[gnu::packed]] SeverityRecord {
    std::int32_t severityNo = 0;  // 0 in a free slot
    std::int32_t severity = 0;
    std::int32_t idno = 0;
    FixedText<32> severityName;
    std::int32_t backColor = 0;
    std::int32_t textColor = 0;
    std::int32_t soundNo = 0;
    std::int32_t grantLevel = 0;
    std::uint32_t grantMask = 0;
};
static_assert(sizeof(SeverityRecord) == 64);

enum class StatusBitFlags : std::uint32_t {
    Message = 0x1,  // F_MESSAGE: a change of the bit is reported as an event
};
VELMORA_FLAGS(StatusBitFlags);

struct [[gnu::packed]] StatusBitRecord {
    std::int32_t bitNo = 0;   // 0 in a free slot
    PointStatusWord bitMask;  // empty in the row of the normal state
    std::int32_t idno = 0;
    FixedText<32> bitName;
    FixedText<8> shortName;
    std::int32_t color = 0;
    std::int32_t priority = 0;
    FlagSet<StatusBitFlags> flags;
};
static_assert(sizeof(StatusBitRecord) == 64);

}  // namespace velmora
