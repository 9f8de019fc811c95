// The command lines of tasks: their macros, and the file tasks.cfg that replaces the built-in ones.
// A command is split into words before its macros are expanded, so no value can add or change an argument.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/process.h"

namespace velmora {

constexpr std::string_view kTasksSection = "Tasks";

// The values of the macros, CP1251.
struct CommandMacros {
    std::string projectServers;
    std::string projectGuid;
    std::string projectName;
    std::string nodeId;
    std::string nodeName;
    std::optional<int> admId;  // $(ADM_ID) stays as it is without one
};

struct TaskCommand {
    std::vector<std::string> words;  // UTF-8, what is run
    std::string text;                // CP1251, what is shown
};

// Only the first occurrence of each macro is replaced.
TaskCommand ExpandCommand(std::string_view command, const CommandMacros& macros);

// An empty process, with the last error set, on failure.
Process RunCommand(const TaskCommand& command, const SpawnOptions& options = {});

std::filesystem::path TasksFilePath();

// Reads tasks.cfg and replaces the commands of the task kinds that it names, for the rest of the process.
void ApplyTaskOverrides();

}  // namespace velmora
