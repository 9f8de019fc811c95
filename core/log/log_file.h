// A text log that is appended to with CR LF line ends and set aside as ".1" (oldest) to ".9" when it grows too big.
// It closes with the object. It has no lock: one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/os/descriptor.h"
#include "platform/os/export.h"

namespace velmora {

inline constexpr std::int64_t kLogFileDefaultLimit = 524288;

struct LogFile {
    bool IsOpen() const { return static_cast<bool>(descriptor); }

    std::filesystem::path path{};                   // set by LogFileCreate
    std::int64_t sizeLimit = kLogFileDefaultLimit;  // bytes; 0: never set aside
    Descriptor descriptor{};
};

// New output is parted from what the file already holds by an empty line.
VELMORA_API int LogFileCreate(const std::filesystem::path& path, LogFile& file);
// Returns the length of `text`, or -1.
VELMORA_API int LogFileWrite(LogFile& file, std::string_view text);
VELMORA_API int LogFileSync(LogFile& file);
VELMORA_API int LogFileClose(LogFile& file);

}  // namespace velmora
