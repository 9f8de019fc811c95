// The records of an image's four debug blocks, for the writer and for the debugger that reads them back.
// Each block, and each list inside one, begins with a 32-bit count.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/language/type_numbers.h"

namespace velmora {

// A length byte and the text, cut or padded with zeros.
template <std::size_t kCapacity>
struct [[gnu::packed]] SicText {
    std::uint8_t length;
    char text[kCapacity];

    static SicText Of(std::string_view value) {
        SicText result{};
        result.length = static_cast<std::uint8_t>(value.copy(result.text, kCapacity));
        return result;
    }
    std::string_view View() const { return {text, std::min<std::size_t>(length, kCapacity)}; }
};

struct [[gnu::packed]] SicUnitRecord {
    std::int32_t unitId;
    SicText<79> name;
    IecLangType language;
    std::int32_t codeBase;
};
static_assert(sizeof(SicUnitRecord) == 92);

// One list of them for each unit.
struct [[gnu::packed]] SicExecRecord {
    std::int32_t sourcePos;
    std::int32_t firstAddress;
    std::int32_t count;
    std::uint8_t flags[2];
};
static_assert(sizeof(SicExecRecord) == 14);

// One list of them for each data segment.
struct [[gnu::packed]] SicVarRecord {
    SicText<35> name;
    IecTypeNo typeNo;
    TTypeClass typeClass;
};
static_assert(sizeof(SicVarRecord) == 39);

// A type is its 16-bit number, a list of characters, its 32-bit class, and then a list of these for an enumeration
// or two 32-bit bounds for a subrange.
using SicEnumValueName = SicText<63>;

}  // namespace velmora
