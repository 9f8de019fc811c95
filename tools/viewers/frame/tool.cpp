#include "tools/viewers/frame/tool.h"

#include <new>

namespace velmora {

int RunTool(ToolMain main, Words words) {
    try {
        return main(words);
    } catch (const ToolExit& exit) {
        return exit.code;
    } catch (const std::bad_alloc&) {
        LogPrint(kLogStart, "Out of memory.\n");
        return EXIT_FAILURE;
    }
}

bool PrintSeparator() {
    return LogPrint(kLogStart, "---------------------------------------\n") >= 0;
}

bool FlushOutput() {
    return LogFflush() >= 0;
}

}  // namespace velmora
