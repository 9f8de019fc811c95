// Enumerations and subranges as the debugger and the listings know them from an image's debug blocks.
// The records are plain values, found by type number.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/values/typed_value.h"

namespace velmora {

struct TDebugTypeRecord {
    std::string name;
    IecTypeNo typeNo = kNoType;
    TTypeClass kind = tcNone;             // tcEnum or tcSubrange
    std::vector<std::string> valueNames;  // of an enumeration
    std::int32_t low = 0;                 // of a subrange
    std::int32_t high = 0;
};

int IndexOfRttiType(std::span<const TDebugTypeRecord> types, IecTypeNo typeNo);
const TDebugTypeRecord* FindRttiType(std::span<const TDebugTypeRecord> types, IecTypeNo typeNo);
// -1, and nothing, unless the record is an enumeration that has such a value.
int RttiEnumIndexOf(const TDebugTypeRecord& type, std::string_view name);
std::optional<std::string> RttiEnumValueName(const TDebugTypeRecord* type, const TIecValue& value);

}  // namespace velmora
