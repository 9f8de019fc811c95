// What the machine says about itself: its name, the user we run as, and its memory.
// Texts are CP1251, and empty when they cannot be read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/export.h"

namespace velmora {

VELMORA_API std::string MachineName();  // the host name without its domain
VELMORA_API std::string AccountName();

// Physical memory and swap together.
struct MachineMemory {
    std::int64_t totalKiB = 0;
    std::int64_t availableKiB = 0;
};

VELMORA_API MachineMemory ReadMachineMemory();

}  // namespace velmora
