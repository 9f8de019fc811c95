// Creates or updates a database by the server's scripts, on the calling thread and on a connection of its own.
// The first statement that fails ends the job with ESQLScript, which carries the SQLCODE line and the engine's text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/sql/script_macros.h"
#include "server/sql/script_resources.h"
#include "server/sql/sql_script.h"

namespace velmora {

// Any of these may be left empty.
struct ScriptJobEvents {
    std::function<void(std::string_view script)> scriptStarts{};
    std::function<void(std::string_view line)> log{};  // the job log, with the account masked
    std::function<void(int percent)> progress{};       // when it changes
    std::function<bool()> cancelled{};                 // asked before every statement
};

// Replaces the database, if there is one; its folder must exist. A project also receives the device catalogue.
// Returns false when cancelled. A job that is cancelled or fails after it has made the new file drops that
// unfinished database; one that stops before leaves whatever lay there.
bool CreateDatabase(VELDBTYPE type, const ScriptValues& values, const ScriptJobEvents& events = {});

// Each step is one transaction, so one that fails or is killed can be run again.
// Returns false when cancelled, which takes effect between two steps; one that comes in the last step is too late.
bool UpdateDatabase(const std::vector<UpdateStep>& chain, const ScriptValues& values,
                    const ScriptJobEvents& events = {});

}  // namespace velmora
