#include "tools/probes/frame/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/log/log.h"
#include "platform/os/stop_signals.h"

namespace velmora::probe {
namespace {

constexpr char kQuit = 'q';

int ProbeLogProc(int level, std::string_view text) {
    constexpr std::size_t kLongest = 4095;
    if (LogEnabled(level)) Write(text.substr(0, kLongest));
    return 0;
}

// The terminal is raw before the prompt shows, so a key that answers it at once is not echoed twice.
char AskKey(std::string_view prompt) {
    const Keyboard keyboard;
    Write(prompt);
    return keyboard.ReadKey();
}

void ChangeLogLevel(int step) {
    LogSetLevel(LogGetLevel() + step);
    Print("Log level is set to %d\n", LogGetLevel());
}

void PrintCommands(const std::vector<Command>& commands) {
    Print("\nCommand menu\n------------\n");
    for (const Command& command : commands) {
        if (!command.text.empty()) Print("%c. %s\n", command.key, command.text);
    }
    Print("q. Quit\n?. Print this help\n");
}

}  // namespace

int RunProbe(std::initializer_list<SetLogProc> drivers, const Action& dialogue) {
    // Keys and whole lines are read from the same input, so neither may read ahead.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    WatchStopSignals();
    for (const SetLogProc setLogProc : drivers) setLogProc(ProbeLogProc);
    LogInit(kLogRuntime, LogFormat::TextOnly);

    int exitCode = EXIT_FAILURE;
    try {
        dialogue();
        exitCode = EXIT_SUCCESS;
    } catch (const ProbeAborted&) {
    } catch (const CommandAborted&) {
        // A step of the start-up has failed, and has said so.
    }
    LogDone();
    return exitCode;
}

void PrintStartMenu(std::size_t ruleLength) {
    Print("Start menu\n%s\n", std::string(ruleLength, '-'));
}

int ChooseFromStartMenu(std::string_view what, std::initializer_list<std::string_view> choices) {
    while (true) {
        PrintStartMenu();
        int count = 0;
        for (const std::string_view choice : choices) Print("%d. %s\n", ++count, choice);
        const int chosen = AskKey(StrPrintf("\nEnter %s: ", what)) - '0';
        if (chosen >= 1 && chosen <= count) return chosen;
        Print("\n");
    }
}

void RunCommands(const CommandMenu& menu) {
    std::vector<Command> commands{
        {'+', menu.listsLogLevel ? "Increase log level" : "", [] { ChangeLogLevel(+1); }},
        {'-', menu.listsLogLevel ? "Decrease log level" : "", [] { ChangeLogLevel(-1); }},
    };
    if (menu.changeOptions) commands.push_back({'o', "Change line options", menu.changeOptions});
    if (menu.changeTimeouts) commands.push_back({'t', "Change line timeouts", menu.changeTimeouts});
    commands.insert(commands.end(), menu.commands.begin(), menu.commands.end());

    PrintCommands(commands);
    for (char key = 0; (key = AskKey("\nEnter command: ")) != kQuit;) {
        const auto command = std::ranges::find(commands, key, &Command::key);
        try {
            command != commands.end() ? command->run() : PrintCommands(commands);
        } catch (const CommandAborted&) {
            // It has said why.
        }
    }
}

}  // namespace velmora::probe
