#include "tools/probes/frame/line.h"

#include <utility>

namespace velmora::probe {

Line::Line(int handle, std::string_view name, DeleteLine deleteLine, std::string_view kind)
    : handle_{handle}, name_{name}, deleteLine_{deleteLine} {
    if (handle >= 0) return;
    Print("Unable to open %s %s. Error code %d.\n", kind, name, _wingeterrno());
    throw ProbeAborted{};
}

void Line::Announce() const {
    Print("Line %s is opened\n", name_);
}

void Line::Close() {
    if (const DeleteLine deleteLine = std::exchange(deleteLine_, nullptr)) deleteLine(handle_);
}

void Line::Run(const CommandMenu& menu) {
    const auto confirmed = [this](const Action& change, std::string_view what) {
        return [this, &change, what] {
            change();
            Print("Line %s %s changed\n", name_, what);
        };
    };
    RunCommands({confirmed(menu.changeOptions, "options"), confirmed(menu.changeTimeouts, "timeouts"), menu.commands});
    Close();
    Print("Line %s closed\n", name_);
}

std::string AskSerialLine(SerialLineOptions& options) {
    std::string name = AskSerialName();
    options.baudRate = Ask("COM speed", options.baudRate);
    return name;
}

std::string AskSerialName() {
    return AskText("COM name", "COM1");
}

std::string AskHost(std::string_view what) {
    return AskText(what, "127.0.0.1");
}

void AskSerialFormat(SerialLineOptions& options, const SerialLineOptions& offered) {
    options.baudRate = Ask("COM speed", offered.baudRate);
    options.dataBits = Ask("COM data bits (5/6/7/8)", offered.dataBits);
    options.parity = Ask("COM parity (N/E/O)", offered.parity);
    options.stopBits = Ask("COM stop bits (1/2)", offered.stopBits);
}

void AskSerialTimeouts(SerialLineOptions& options, const SerialLineOptions& offered) {
    options.firstByteTimeout = Ask("COM first byte timeout", offered.firstByteTimeout);
    options.lastByteTimeout = Ask("COM last byte timeout", offered.lastByteTimeout);
    options.retryCount = Ask("COM retry count", offered.retryCount);
    options.scanDelay = Ask("COM scan delay", offered.scanDelay);
}

void RunSerialProbe(const SerialLineExports& exports, const SerialLineOptions& start,
                    const std::function<void(Line&, CommandMenu&)>& run) {
    SerialLineOptions options = start;
    const std::string name = AskSerialLine(options);
    Line line{exports.createLine(kProbeOwner, 1, name, options), name, exports.deleteLine};
    line.Announce();
    CommandMenu menu{.changeOptions =
                         [&] {
                             AskSerialFormat(options, start);
                             exports.setLineOptions(line.Handle(), options);
                         },
                     .changeTimeouts =
                         [&] {
                             AskSerialTimeouts(options, start);
                             exports.setLineOptions(line.Handle(), options);
                         }};
    run(line, menu);
}

}  // namespace velmora::probe
