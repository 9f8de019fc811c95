// The records that organise a project: aggregates that group its objects, its archives and its users.
// A deleted record keeps its other fields, so always test the record number first.
#pragma once

#include <cstdint>

#include "core/records/fixed_text.h"
#include "core/records/flag_set.h"

namespace velmora {

struct [[gnu::packed]] AggregateRecord {
    std::int32_t aggrNo = 0;  // 0 in a free slot
    std::int32_t aggrId = 0;
    std::int32_t idno = 0;
    std::int32_t parentNo = 0;
    FixedText<64> aggrName;
    FixedText<128> description;
};
static_assert(sizeof(AggregateRecord) == 208);

enum class ArchiveFlags : std::uint32_t {
    Active = 0x1,  // F_ACTIVE
};
VELMORA_FLAGS(ArchiveFlags);

struct [[gnu::packed]] ArchiveRecord {
    std::int32_t archiveNo = 0;  // 0 in a free slot
    std::int32_t archiveId = 0;
    std::int32_t idno = 0;
    FlagSet<ArchiveFlags> flags;
    std::int32_t nodeNo = 0;
    FixedText<32> archiveName;
    FixedText<128> description;
    FixedText<40> archiveGuid;
    FixedText<80> driverName;
    FixedText<280> databaseName;
    FixedText<256> params;
};
static_assert(sizeof(ArchiveRecord) == 836);

enum class UserType : std::int32_t {
    Administrator = 0,
    User = 1,
};

enum class UserFlags : std::uint32_t {
    Disabled = 0x1,  // F_DISABLED
};
VELMORA_FLAGS(UserFlags);

struct [[gnu::packed]] UserRecord {
    std::int32_t userNo = 0;  // 0 in a free slot
    std::int32_t userId = 0;
    std::int32_t idno = 0;
    UserType userType = {};
    FlagSet<UserFlags> flags;
    FixedText<32> userName;
    FixedText<64> fullName;
    FixedText<128> description;
    FixedText<48> passwd;  // the stored form, see StrToPasswd
    std::int32_t policy = 0;
    std::uint32_t grantMask1 = 0;
    std::uint32_t grantMask2 = 0;
    std::int32_t grantLevel = 0;
    std::uint32_t timeMask = 0;  // bit h allows logon during local hour h
    FixedText<256> options;
};
static_assert(sizeof(UserRecord) == 568);

}  // namespace velmora
