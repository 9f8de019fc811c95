// project.cfg, the list of nodes that this computer starts: where it lies, how it is read, and the pieces that its
// writers put together. CP1251 with CR LF. It is not locked, and is always replaced as a whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

constexpr std::size_t kMaxStartupProjects = 32;  // the launcher starts no more

constexpr std::string_view kStartupListHeader =
    ";\r\n"
    "; WARNING: This is automatically generated Velmora 4.0 startup\r\n"
    "; configuration file. If this file re-generated, all manual\r\n"
    "; modifications will be lost.\r\n"
    ";\r\n";

// One section, as it is written there. A missing key is empty.
struct StartupSection {
    std::string projectServer;
    std::string projectName;
    std::string projectGuid;
    std::string nodeName;
    std::string nodeId;
};

std::filesystem::path StartupListPath();

// Every section, whatever its name. Nothing, with the last error set, when the file cannot be read.
std::optional<std::vector<StartupSection>> ReadStartupList(const std::filesystem::path& path);

// After ReadStartupList has failed: there is no such file.
bool StartupListWasMissing();

// The line "[ProjectN]" and the five keys, with no empty line.
std::string StartupSectionText(int number, const StartupSection& section);

}  // namespace velmora
