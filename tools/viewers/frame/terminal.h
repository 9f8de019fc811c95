// Runs a tool as a program of its own, with the log on standard output in UTF-8.
// Unlike the log's console device this output is buffered, and it notices when its reader has gone.
#pragma once

#include "tools/viewers/frame/tool.h"

namespace velmora {

int RunInTerminal(ToolMain main, int argc, const char* const* argv);

// In columns; 80 when the output is no terminal.
int TerminalWidth();

}  // namespace velmora
