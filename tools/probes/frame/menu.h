// The course of every probe: start-up, the start menu, and the command loop with its standard commands.
// A probe supplies its dialogue and a table of its own commands.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "core/log/device.h"
#include "tools/probes/frame/console.h"

namespace velmora::probe {

using SetLogProc = int (*)(LogTextCallback);
using Action = std::function<void()>;

// The whole of a probe's main: shows the drivers' log, runs the dialogue and returns the exit code.
int RunProbe(std::initializer_list<SetLogProc> drivers, const Action& dialogue);

void PrintStartMenu(std::size_t ruleLength = 10);
// The start menu with numbered choices, shown until one is taken. Returns its number, from 1.
int ChooseFromStartMenu(std::string_view what, std::initializer_list<std::string_view> choices);

struct Command {
    char key;
    std::string_view text;  // empty: works without being listed
    Action run;
};

struct CommandMenu {
    Action changeOptions;  // a probe without a line has neither
    Action changeTimeouts;
    std::vector<Command> commands{};
    bool listsLogLevel = true;
};

// Returns on "q".
void RunCommands(const CommandMenu& menu);

}  // namespace velmora::probe
