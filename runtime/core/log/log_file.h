// A text log that is appended to with CR LF line ends and set aside as ".1" (oldest) to ".9" when it grows too big.
// It has no lock: one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

inline constexpr std::int64_t kLogFileDefaultLimit = 524288;

struct VELMORA_API LogFile {
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool IsOpen() const { return descriptor >= 0; }

    std::filesystem::path path;                     // set by LogFileCreate
    std::int64_t sizeLimit = kLogFileDefaultLimit;  // bytes; 0: never set aside
    int descriptor = -1;
};

// New output is parted from what the file already holds by an empty line.
VELMORA_API int LogFileCreate(const std::filesystem::path& path, LogFile& file);
// Returns the length of `text`, or -1.
VELMORA_API int LogFileWrite(LogFile& file, std::string_view text);
VELMORA_API int LogFileSync(LogFile& file);
VELMORA_API int LogFileClose(LogFile& file);

}  // namespace velmora
