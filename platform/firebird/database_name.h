// A database name as a connection takes it: [host[/port]:]path, or a Windows network path \\host\share\path.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

struct DatabaseNameParts {
    std::string host;  // empty for a path of this machine
    std::string path;
};

// A drive letter with its colon ("C:", "C:\...") is a local path, not a host called C.
DatabaseNameParts SplitDatabaseName(std::string_view name);

}  // namespace velmora
