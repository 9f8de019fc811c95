#include "runtime/admin/common/config_file.h"

#include "core/files/files.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {

std::optional<std::string> ReadOptionalConfigFile(const std::filesystem::path& path) {
    std::optional<std::string> text = SysReadTextFile(path);
    if (text) return text;
    if (std::error_code missing; !std::filesystem::exists(path, missing)) {
        LogPrintf(kLogDebug, "No configuration file \"%s\", the defaults stay\n", path);
    } else {
        LogFailure(kLogRuntime, "Error opening configuration file \"%s\". Error code %d. %s\n", path);
    }
    return std::nullopt;
}

}  // namespace velmora
