// The SQL scripts that the server carries, by name. Each is put together from files of scripts/.
// An update step is a script named <PROJECT or ARCHIVE>_UPDATE_<from>__<to>, with "_" for the dots of the versions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/interfaces/constants.h"

namespace velmora {

// CP1251 with CR LF. Throws Exception for an unknown name.
std::string ScriptText(std::string_view name);

// In running order; the first one drops an old database and may fail. Throws Exception for an unknown type.
std::vector<std::string> CreationScripts(VELDBTYPE type);

struct UpdateStep {
    std::string script;
    std::string fromVersion;
    std::string toVersion;
};

// The steps that lead past `currentVersion`, in running order, up to `limit` unless that is empty.
std::vector<UpdateStep> UpdateChain(VELDBTYPE type, std::string_view currentVersion, std::string_view limit = {});

}  // namespace velmora
