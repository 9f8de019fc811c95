// The one wording of a failed file operation, shared by the reader and the writer of the copy.
// Call it straight after the failure, while errno still holds the reason.
#pragma once

#include <filesystem>

#include "runtime/admin/common/log_failure.h"

namespace velmora {

// `action` is "open", "create", "read" or "write". Always false.
inline bool ReportDbsaveFileError(std::string_view action, const std::filesystem::path& path) {
    SetErrorFromErrno();
    return LogFailure(kLogError, "Unable to %s file \"%s\". Error code %d. %s\n", action, path);
}

}  // namespace velmora
