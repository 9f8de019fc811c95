// What tells one runtime task from another before it does any work: its names, records, options and wording.
// The frame reads the profile only after the options have been applied, so an option may change it.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/log/device.h"
#include "core/records/segment_header.h"
#include "core/records/task.h"
#include "runtime/tasks/frame/frame_messages.h"

namespace velmora {

// A command-line option of the task's own, beside -A, -d, -g and those of its entries.
struct TaskOption {
    char letter = '\0';
    bool takesArgument = false;
    std::function<bool(std::string_view argument)> apply;  // false refuses the argument, which is UTF-8
};

constexpr int kNoUpperLimit = std::numeric_limits<int>::max();

// A reference given to these must outlive the profile.
TaskOption FlagOption(char letter, bool& flag);
TaskOption TextOption(char letter, std::string& text);
TaskOption NumberOption(char letter, int& number, int lowest, int highest = kNoUpperLimit);
TaskOption NumberOption(char letter, std::function<void(int)> take, int lowest, int highest = kNoUpperLimit);

constexpr int kTaskIdRequired = 0;

// One record of the task list that the program serves.
struct TaskEntry {
    int taskId = kTaskIdRequired;
    char option = 't';                 // replaces the ID
    std::string_view role = "task";    // in the usage text: "Set input task ID."
    std::string_view stopSuffix = {};  // after "Terminating by STOP event"
};

constexpr TaskEntry InputEntry(int taskId, std::string_view stopSuffix = " (in)") {
    return {taskId, 'i', "input task", stopSuffix};
}

constexpr TaskEntry OutputEntry(int taskId, std::string_view stopSuffix = " (out)") {
    return {taskId, 'o', "output task", stopSuffix};
}

// The values of TaskWording::indexedTraces that most tasks use.
constexpr std::uint32_t kIndexedTraces = kCycleTaskEvents;
constexpr std::uint32_t kPlainTraces = TaskEvtMask(TaskEvt::LogCfg);

// Where the texts of the frame differ from task to task.
struct TaskWording {
    std::uint32_t indexedTraces = kIndexedTraces;  // the events whose "Recv ..." line ends with the record's index
    std::string_view logLevel = "Log level";       // "... changed to 7"
    std::string_view startNoun = "Task ";          // before "<name> started, version"
    std::string_view taskList = "task list of the node";
    bool refusalNamesTask = true;  // in "Unable to register task ..."

    bool listsDaemonOption = true;
    std::string_view usageVersion = {};  // when it is not the profile's
    std::string_view usage = {};         // from "Usage:" on; empty: made from the entries
    std::string_view dumpName = {};      // in the dump's first and last lines, where it is not the task's name

    const FrameMessages* messages = &kEnglishMessages;
};

struct TaskProfile {
    std::string_view name;
    std::string_view title;  // the first line of the usage text
    std::string_view version;
    std::vector<TaskEntry> entries;  // the first one reloads and dumps
    std::uint32_t events = kCycleTaskEvents;
    FlagSet<TableFlags> requiredTables = {};  // a switch that changes none of them is skipped; empty: none is
    bool systemTask = false;                  // listed in the root entry, and sees no work segment
    bool instancePerTaskId = false;           // several copies may serve one runtime
    bool stopsLast = false;  // a STOP ends the task after the other events of its wake-up, not in place of them
    std::vector<TaskOption> options = {};
    TaskWording wording = {};
    // Where the usage text and the errors of the start reach whoever started the task, until it has joined its
    // administrator; empty: standard error.
    LogTextCallback startReport = {};
};

std::string UsageText(const TaskProfile& profile);

}  // namespace velmora
