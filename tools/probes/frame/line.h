// The driver line that a probe has opened, and the prompts for its serial settings.
// The line is deleted with the object, however the probe ends.
#pragma once

#include <functional>

#include "drivers/common/serial_options.h"
#include "tools/probes/frame/menu.h"

namespace velmora::probe {

inline constexpr int kProbeOwner = 1;

class Line {
public:
    using DeleteLine = int (*)(int line);

    // `handle` is what the driver's CreateLine has just returned; a failure ends the probe.
    Line(int handle, std::string_view name, DeleteLine deleteLine, std::string_view kind = "line");
    ~Line() { Close(); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    int Handle() const { return handle_; }
    const std::string& Name() const { return name_; }
    void Announce() const;
    void Close();

    // Runs the command loop, and closes the line on "q". The menu's two standard actions ask and set their values.
    void Run(const CommandMenu& menu);

private:
    const int handle_;
    std::string name_;
    DeleteLine deleteLine_;
};

// At the start: returns the port's name, and asks for the speed with `options.baudRate` on offer.
std::string AskSerialLine(SerialLineOptions& options);
std::string AskSerialName();
std::string AskHost(std::string_view what = "IP-address");

// For "o" and "t". `offered` may be `options` itself.
void AskSerialFormat(SerialLineOptions& options, const SerialLineOptions& offered);
void AskSerialTimeouts(SerialLineOptions& options, const SerialLineOptions& offered);

// The driver's line exports, for RunSerialProbe.
struct SerialLineExports {
    int (*createLine)(int owner, int type, std::string_view name, const SerialLineOptions& options);
    int (*setLineOptions)(int line, const SerialLineOptions& options);
    int (*deleteLine)(int line);
};

// Asks for the port and opens a serial line that starts with `start`, with "o" and "t" set up; `run(line, menu)` adds
// the probe's own commands and runs the menu.
void RunSerialProbe(const SerialLineExports& exports, const SerialLineOptions& start,
                    const std::function<void(Line&, CommandMenu&)>& run);

}  // namespace velmora::probe
