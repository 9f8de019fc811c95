#include "runtime/tasks/frame/task_profile.h"

#include <charconv>

#include "core/text/printf.h"

namespace velmora {
namespace {

std::string Synopsis(const TaskProfile& profile) {
    std::string text = StrPrintf("Usage: %s -A number", profile.name);
    if (profile.wording.listsDaemonOption) text += " [-d]";
    text += " [-g level]";
    for (const TaskEntry& entry : profile.entries) text += StrPrintf(" [-%c number]", entry.option);
    return text + '\n';
}

std::string OptionLines(const TaskProfile& profile) {
    std::string text = "Options:\n  -A number  Set Runtime administrator ID. Required option.\n";
    if (profile.wording.listsDaemonOption) text += "  -d         Disable daemon mode (Linux only).\n";
    text += "  -g level   Set initial log level. Default 6.\n";
    for (const TaskEntry& entry : profile.entries) {
        text += StrPrintf("  -%c number  Set %s ID. Default %d.\n", entry.option, entry.role, entry.taskId);
    }
    return text;
}

}  // namespace

TaskOption FlagOption(char letter, bool& flag) {
    const auto apply = [&flag](std::string_view) {
        flag = true;
        return true;
    };
    return {.letter = letter, .takesArgument = false, .apply = apply};
}

TaskOption TextOption(char letter, std::string& text) {
    const auto apply = [&text](std::string_view argument) {
        text = argument;
        return !argument.empty();
    };
    return {.letter = letter, .takesArgument = true, .apply = apply};
}

TaskOption NumberOption(char letter, int& number, int lowest, int highest) {
    const auto store = [&number](int value) { number = value; };
    return NumberOption(letter, store, lowest, highest);
}

TaskOption NumberOption(char letter, std::function<void(int)> take, int lowest, int highest) {
    const auto apply = [=](std::string_view argument) {
        int value = 0;
        const auto [end, error] = std::from_chars(argument.begin(), argument.end(), value);
        if (error != std::errc{} || end != argument.end() || value < lowest || value > highest) return false;
        take(value);
        return true;
    };
    return {.letter = letter, .takesArgument = true, .apply = apply};
}

std::string UsageText(const TaskProfile& profile) {
    const TaskWording& wording = profile.wording;
    const std::string_view version = wording.usageVersion.empty() ? profile.version : wording.usageVersion;
    const std::string banner = StrPrintf("%s\n%s %s\n\n", profile.title, wording.messages->versionWord, version);
    return banner + (wording.usage.empty() ? Synopsis(profile) + OptionLines(profile) : std::string{wording.usage});
}

}  // namespace velmora
