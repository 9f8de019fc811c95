// What the administrator's command line says: the node to run, and how.
// Texts are cut to the fields of the root entry that they go into.
#pragma once

#include <algorithm>
#include <chrono>
#include <span>

#include "core/records/root_segment.h"
#include "runtime/admin/common/command_line.h"

namespace velmora {

constexpr std::string_view kAdministratorName = "runtimeadmin";
constexpr std::string_view kAdministratorVersion = "4.0.27.47";

struct AdminSettings {
    std::string commandLine;
    FixedText<128> projectServers;
    FixedText<40> projectGuid;
    FixedText<32> projectName;
    FixedText<32> nodeName;
    int nodeId = 0;
    int journalLength = 3000;
    int firstCycleDelaySeconds = 5;
    int killDelaySeconds = 10;
    int logLevel = kLogRuntime;
    bool guard = true;
    DboperType retentionMedium = DboperType::Detect;

    // How long a task that is told to stop may take before it is killed: never less than the first wait for it.
    std::chrono::seconds KillDelay() const { return std::max(std::chrono::seconds{killDelaySeconds}, kLeastKillDelay); }

private:
    static constexpr std::chrono::seconds kLeastKillDelay{1};
};

OptionsResult ParseAdminOptions(std::span<const std::string> words, AdminSettings& settings);

}  // namespace velmora
