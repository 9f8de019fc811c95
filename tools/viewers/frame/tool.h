// How a console tool speaks and how it ends. All it says goes to the log at level 1, so a host can capture it.
// A tool that cannot go on throws ToolExit, which RunTool turns into the exit code; nothing here calls exit.
#pragma once

#include <cstdlib>
#include <span>
#include <string>

#include "core/log/log.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {

// A command line in UTF-8, the program's name first.
using Words = std::span<const std::string>;
using ToolMain = int (*)(Words words);

struct ToolExit {
    int code = EXIT_FAILURE;
};

int RunTool(ToolMain main, Words words);

template <class... Args>
void Print(PrintfFormat<Args...> format, const Args&... args) {
    LogPrint(kLogStart, StrPrintf<Args...>(format, args...));
}

// False once nobody reads the output any more.
bool PrintSeparator();
bool FlushOutput();

template <class... Args>
[[noreturn]] void Quit(PrintfFormat<Args...> format, const Args&... args) {
    Print<Args...>(format, args...);
    throw ToolExit{};
}

// The format ends in the fields of "Error code %d. %s", which are filled from the last error.
template <class... Args>
[[noreturn]] void QuitWithError(PrintfFormat<Args..., int, std::string> format, const Args&... args) {
    LogFailure<Args...>(kLogStart, format, args...);
    throw ToolExit{};
}

inline int ExitCodeOf(bool succeeded) {
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace velmora
