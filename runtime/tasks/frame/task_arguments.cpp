#include "runtime/tasks/frame/task_arguments.h"

#include <algorithm>

#include "core/log/log.h"
#include "core/text/options.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr char kHelpLetter = '?';

std::vector<TaskOption> AllOptions(const TaskProfile& profile, TaskArguments& arguments) {
    const auto takeLevel = [&arguments](int level) { arguments.logLevel = level; };
    // A task never detaches, since the administrator watches the process that it started: -d has nothing to disable.
    const TaskOption noDaemon{.letter = 'd', .apply = [](std::string_view) { return true; }};

    std::vector<TaskOption> options = profile.options;
    options.insert(options.end(), {NumberOption('A', arguments.admId, 1), noDaemon, NumberOption('g', takeLevel, 0)});
    for (std::size_t i = 0; i < profile.entries.size(); ++i) {
        options.push_back(NumberOption(profile.entries[i].option, arguments.taskIds[i], 1));
    }
    return options;
}

std::string OptionString(std::span<const TaskOption> options) {
    std::string letters;
    for (const TaskOption& option : options) {
        letters += option.letter;
        if (option.takesArgument) letters += ':';
    }
    return letters;
}

ParseOutcome AnswerUnknownLetter(const TaskProfile& profile, int letter) {
    if (letter == kHelpLetter) {
        LogPrint(kLogUsage, UsageText(profile));
        return ParseOutcome::UsageShown;
    }
    profile.wording.messages->unknownOption.Print(letter);
    return ParseOutcome::Refused;
}

ParseOutcome RequireTaskIds(const TaskProfile& profile, std::span<const int> taskIds) {
    for (std::size_t i = 0; i < taskIds.size(); ++i) {
        if (taskIds[i] != kTaskIdRequired) continue;
        LogPrintf(kLogFatal, "Required option \"-%c\" is missing.\n", profile.entries[i].option);
        return ParseOutcome::Refused;
    }
    return ParseOutcome::Run;
}

}  // namespace

ParseOutcome TaskParseOptions(const TaskProfile& profile, std::span<const std::string> words,
                              TaskArguments& arguments) {
    arguments = {};
    for (const TaskEntry& entry : profile.entries) arguments.taskIds.push_back(entry.taskId);
    const std::vector<TaskOption> options = AllOptions(profile, arguments);
    const std::string optionString = OptionString(options);

    OptState state;
    for (int letter = 0; (letter = OptGet(words, optionString, state)) != kOptEnd;) {
        if (letter == kOptInvalid) return AnswerUnknownLetter(profile, state.option);
        if (!std::ranges::find(options, letter, &TaskOption::letter)->apply(state.argument)) {
            profile.wording.messages->invalidArgument.Print(FromUtf8(state.argument), letter);
            return ParseOutcome::Refused;
        }
    }
    return RequireTaskIds(profile, arguments.taskIds);
}

}  // namespace velmora
