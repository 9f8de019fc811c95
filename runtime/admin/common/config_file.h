// The optional settings files of an installation, such as tasks.cfg and dbtables.cfg.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

// The text of the file, or nothing. A missing file leaves the defaults and is told at the debug level only; one that is
// there but cannot be read is an error.
std::optional<std::string> ReadOptionalConfigFile(const std::filesystem::path& path);

}  // namespace velmora
