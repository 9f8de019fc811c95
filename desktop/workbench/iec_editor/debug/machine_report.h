// What the virtual-machine panel shows of a debugger, as text: the rows of the machine's state, the command listing
// of the image, the search in that listing and the report that copies the machine's state to the clipboard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/workbench/iec_editor/debug/debugger.h"

namespace velmora {

inline constexpr int kMachineStateRows = 12;

std::string_view MachineStateName(int row);
// Empty without a host; rows 0 to 4 also while the debugger is not positioned.
std::string MachineStateValue(const TDebugger& debugger, int row);

// One line for each command of the image, "00012: <command>".
std::vector<std::string> CommandLines(const TDebugger& debugger);

// The next line after `from` (or before it, backwards) that holds the text; -1 when none does.
int FindCommandLine(const std::vector<std::string>& lines, std::string_view text, bool matchCase, bool down, int from);

// The report of "Копировать состояние"; `reportTime` is the local time as the user reads it.
std::string MachineStateReport(const TDebugger& debugger, std::string_view programName, std::string_view reportTime);

}  // namespace velmora
