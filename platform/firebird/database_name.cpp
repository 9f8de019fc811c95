#include "platform/firebird/database_name.h"

#include "platform/os/ascii.h"

namespace velmora {

DatabaseNameParts SplitDatabaseName(std::string_view name) {
    constexpr std::string_view kNetworkPrefix = "\\\\";
    const bool driveLetter = !name.empty() && IsAsciiLetter(name.front()) &&
                             (name.size() == 1 || (name[1] == ':' && (name.size() == 2 || name[2] == '\\')));
    if (name.empty() || driveLetter) return {{}, std::string{name}};
    if (name.starts_with(kNetworkPrefix)) {
        const std::string_view rest = name.substr(kNetworkPrefix.size());
        const std::size_t end = rest.find('\\');
        if (end == std::string_view::npos) return {std::string{rest}, {}};
        return {std::string{rest.substr(0, end)}, std::string{rest.substr(end + 1)}};
    }
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return {{}, std::string{name}};
    return {std::string{name.substr(0, colon)}, std::string{name.substr(colon + 1)}};
}

}  // namespace velmora
