// The command line of a runtime task: the options that all share, and those that its profile adds.
// Complaints and the usage text go to the log.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/tasks/frame/task_profile.h"

namespace velmora {

struct TaskArguments {
    int admId = -1;
    std::optional<int> logLevel;
    std::vector<int> taskIds;  // by entry
};

enum class ParseOutcome { Run, UsageShown, Refused };

// `words` begin with the program's name.
ParseOutcome TaskParseOptions(const TaskProfile& profile, std::span<const std::string> words, TaskArguments& arguments);

}  // namespace velmora
