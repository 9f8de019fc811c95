#include "drivers/common/line_table.h"
#include "drivers/field/isolink/frames.h"
#include "drivers/field/isolink/isolink_line.h"

namespace velmora {

using namespace isolink;

namespace {

constexpr int kSerialLine = 1;
constexpr SerialLineOptions kDefaults{.baudRate = 9600,
                                      .dataBits = 7,
                                      .parity = 'E',
                                      .stopBits = 1,
                                      .firstByteTimeout = 500,
                                      .lastByteTimeout = 100,
                                      .retryCount = 3,
                                      .scanDelay = 250};

LineTable<IsolinkLine> lines;

template <class Action>
int WithStation(int line, int station, Action action) {
    if (station < 0 || station >= kStations) return Fail(kEINVAL);
    return lines.With(line, [&](IsolinkLine& found) { return action(found); });
}

}  // namespace

int IsolinkCheckLineOptions(int /*owner*/, int /*type*/, SerialLineOptions& options) {
    FillPortDefaults(options, kDefaults);
    FillPollDefaults(options, kDefaults);
    return 0;
}

int IsolinkCreateLine(int /*owner*/, int type, std::string_view port, const SerialLineOptions& options) {
    if (type != kSerialLine || port.empty()) return Fail(kEINVAL);
    port = CutLineName(port);
    return lines.Create([&](const IsolinkLine& line) { return line.Name() == port; },
                        [&](int) { return std::make_shared<IsolinkLine>(port, options); });
}

int IsolinkDeleteLine(int line) {
    return lines.Delete(line);
}

int IsolinkSetLineOptions(int line, const SerialLineOptions& options) {
    return lines.With(line, [&](IsolinkLine& found) { found.SetOptions(options); });
}

int IsolinkGetLineState(int line) {
    return lines.With(line, [](IsolinkLine& found) { return found.State(); });
}

int IsolinkEnableLine(int line, int enabled) {
    return lines.With(line, [&](IsolinkLine& found) { return found.Enable(enabled != 0); });
}

int IsolinkCreateDevice(int line, int station) {
    return WithStation(line, station, [&](IsolinkLine& found) { return found.CreateDevice(station); });
}

int IsolinkDeleteDevice(int line, int station) {
    return WithStation(line, station, [&](IsolinkLine& found) { return found.DeleteDevice(station); });
}

int IsolinkGetDeviceState(int line, int station) {
    return WithStation(line, station, [&](IsolinkLine& found) { return found.DeviceState(station); });
}

int IsolinkSetRegs(int line, int station, std::span<const IsolinkName> names) {
    return WithStation(line, station, [&](IsolinkLine& found) { return found.SetRegs(station, names); });
}

int IsolinkGetDeviceData(int line, int station, std::span<const IsolinkName> names, std::span<double> values,
                         std::span<std::uint8_t> flags) {
    return WithStation(line, station,
                       [&](IsolinkLine& found) { return found.GetDeviceData(station, names, values, flags); });
}

int IsolinkSendCommand(int line, std::span<const std::byte> request, const IsolinkCommand& command) {
    if (request.empty() || request.size() > kIsolinkLongestFrame) return Fail(kEINVAL);
    return lines.With(line, [&](IsolinkLine& found) { return found.SendCommand(request, command); });
}

int IsolinkGetCommandState(int line, int id) {
    return lines.With(line, [&](IsolinkLine& found) { return found.CommandState(id); });
}

int IsolinkCancelCommand(int line, int id) {
    return lines.With(line, [&](IsolinkLine& found) { return found.CancelCommand(id); });
}

int IsolinkWriteReg(int line, int station, std::string_view name, std::string_view value,
                    const IsolinkCommand& command) {
    constexpr std::size_t kFraming = 7;
    if (station < 0 || station >= kStations || (name.size() != 2 && name.size() != 6) ||
        name.size() + value.size() + kFraming > kIsolinkLongestFrame) {
        return Fail(kEINVAL);
    }
    return IsolinkSendCommand(line, AsBytes(WriteRequest(station, name, value)), command);
}

VELMORA_DEFINE_LOG_EXPORTS(Isolink)

}  // namespace velmora
