// A control program: its configuration record and the run-time record that the virtual machine's task keeps.
// The compiled image lies in the programs blob area, in the slot of the record's number.
#pragma once

#include <cstdint>

#include "core/records/fixed_text.h"
#include "core/records/flag_set.h"

namespace velmora {

enum class ProgramFlags : std::uint32_t {
    Disabled = 0x1,  // F_DISABLED
};
VELMORA_FLAGS(ProgramFlags);

// No bit set: the program runs.
enum class ProgramStateFlags : std::uint32_t {
    Stop = 0x1,
    NoSic = 0x2,
    SicDamaged = 0x4,
    SicVersion = 0x8,
    SicError = 0x10,
    Hung = 0x200,
    Error = 0x400,
};
VELMORA_FLAGS(ProgramStateFlags);

struct [[gnu::packed]] ProgramRecord {
    std::int32_t programNo = 0;  // 0 in a free slot
    std::int32_t programId = 0;
    std::int32_t idno = 0;
    std::int32_t idblob = 0;  // change number of the image
    FlagSet<ProgramFlags> flags;
    FixedText<32> programName;
    FixedText<128> description;
    std::int32_t execIndex = 0;
    std::int32_t sicSize = 0;
    std::uint32_t sicCrc32 = 0;
};
static_assert(sizeof(ProgramRecord) == 192);

struct [[gnu::packed]] ProgramRuntime {
    std::uint32_t imageCrc32 = 0;  // of the image as the administrator stored it
    FlagSet<ProgramStateFlags> state;
    std::int32_t runCount = 0;
    double runTime = 0;             // of the last run, ms
    std::int32_t commandCount = 0;  // of the last run
    std::uint8_t reserved[8] = {};
};
static_assert(sizeof(ProgramRuntime) == 32);

}  // namespace velmora
