// A serial line's thread of a device driver, made and deleted at a log level, and whether it told of its start and
// end there.
#pragma once

#include <string>
#include <string_view>

#include "drivers/common/serial_options.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_pty.h"
#include "tests/support/wait_until.h"

namespace velmora {

struct LineExports {
    int (*checkOptions)(std::string_view reserved, SerialLineOptions& options);
    int (*createLine)(int owner, int type, std::string_view port, const SerialLineOptions& options);
    int (*lineState)(int line);
    int (*deleteLine)(int line);
};

// True when the thread both started and stopped in the journal of that level, which `journal` receives.
inline bool LineThreadTellsOfItself(const LineExports& driver, std::string_view threadName, int level,
                                    std::string& journal) {
    const LogCapture log{level};
    const ScriptedPty computer;
    SerialLineOptions options{};
    driver.checkOptions("", options);
    const int line = driver.createLine(1, 1, computer.Path(), options);
    if (line < 0) return false;
    const bool opened = WaitUntil([&] { return driver.lineState(line) == 1; });
    driver.deleteLine(line);
    journal = log.Text();
    const std::string name{threadName};
    return opened && journal.find("Thread " + name + " started") != std::string::npos &&
           journal.find("Thread " + name + " stopped") != std::string::npos;
}

}  // namespace velmora
