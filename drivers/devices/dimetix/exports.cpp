#include "drivers/common/line_table.h"
#include "drivers/devices/dimetix/dimetix.h"
#include "drivers/devices/dimetix/replies.h"
#include "drivers/devices/dimetix/sensor_line.h"

namespace velmora {

using dimetix::Command;
using dimetix::SensorLine;

namespace {

constexpr SerialLineOptions kDefaults{.baudRate = 19200,
                                      .dataBits = 7,
                                      .parity = 'E',
                                      .stopBits = 1,
                                      .firstByteTimeout = 500,
                                      .lastByteTimeout = 100,
                                      .retryCount = 3,
                                      .scanDelay = 250};

LineTable<SensorLine> lines;

bool IsSensor(int sensor) {
    return sensor >= 0 && sensor < kFlsSensors;
}

// The sensor's number checked, then `action(SensorLine&)`.
template <class Action>
int WithSensor(int line, int sensor, Action action) {
    if (!IsSensor(sensor)) return Fail(kEINVAL);
    return lines.With(line, action);
}

int Send(int line, Command command, int sensor, std::span<std::byte> reply, int* replyLength, int* result,
         const IpcEventRecord* event) {
    return WithSensor(line, sensor, [&](SensorLine& found) {
        return found.SendCommand(dimetix::CommandFrame(command, sensor),
                                 {.response = reply, .responseLength = replyLength, .status = result, .event = event});
    });
}

}  // namespace

int FlsCreateLine(int /*owner*/, int type, std::string_view name, const SerialLineOptions& options) {
    name = CutLineName(name);
    if (type != kFlsSerialLine || name.empty()) return Fail(kEINVAL);
    return lines.Create([&](const SensorLine& line) { return line.Name() == name; },
                        [&](int) { return std::make_shared<SensorLine>(name, options); });
}

int FlsDeleteLine(int line) {
    return lines.Delete(line);
}

int FlsEnableLine(int line, int enable) {
    return lines.With(line, [&](SensorLine& found) { return found.Enable(enable != 0); });
}

int FlsGetLineState(int line) {
    return std::max(lines.With(line, [](SensorLine& found) { return found.State(); }), 0);
}

int FlsSetLineOptions(int line, const SerialLineOptions& options) {
    return lines.With(line, [&](SensorLine& found) {
        found.SetOptions(options);
        return 0;
    });
}

int FlsCheckLineOptions(std::string_view /*reserved*/, int /*type*/, SerialLineOptions& options) {
    FillPortDefaults(options, kDefaults);
    FillPollDefaults(options, kDefaults);
    return 0;
}

int FlsCreateDevice(int line, int sensor) {
    return WithSensor(line, sensor, [&](SensorLine& found) { return found.CreateDevice(sensor); });
}

int FlsDeleteDevice(int line, int sensor) {
    return WithSensor(line, sensor, [&](SensorLine& found) { return found.DeleteDevice(sensor); });
}

int FlsGetDeviceData(int line, int sensor, std::span<std::byte> buffer) {
    return WithSensor(line, sensor, [&](SensorLine& found) { return found.GetDeviceData(sensor, buffer); });
}

int FlsSendCommand(int line, std::span<const std::byte> command, std::span<std::byte> reply, int* replyLength,
                   int* result, const IpcEventRecord* event) {
    if (command.empty() || command.size() > kFlsCommandSize) return Fail(kEINVAL);
    return lines.With(line, [&](SensorLine& found) {
        return found.SendCommand(command,
                                 {.response = reply, .responseLength = replyLength, .status = result, .event = event});
    });
}

int FlsLaserOn(int line, int sensor, std::span<std::byte> reply, int* replyLength, int* result,
               const IpcEventRecord* event) {
    return Send(line, Command::LaserOn, sensor, reply, replyLength, result, event);
}

int FlsLaserOff(int line, int sensor, std::span<std::byte> reply, int* replyLength, int* result,
                const IpcEventRecord* event) {
    return Send(line, Command::LaserOff, sensor, reply, replyLength, result, event);
}

int FlsStopClear(int line, int sensor, std::span<std::byte> reply, int* replyLength, int* result,
                 const IpcEventRecord* event) {
    return Send(line, Command::StopClear, sensor, reply, replyLength, result, event);
}

int FlsStartTracking(int line, int sensor, int /*unused*/, std::span<std::byte> reply, int* replyLength, int* result,
                     const IpcEventRecord* event) {
    return Send(line, Command::StartTracking, sensor, reply, replyLength, result, event);
}

int FlsGetCommandState(int line, int id) {
    return lines.With(line, [&](SensorLine& found) { return found.GetCommandState(id); });
}

int FlsCancelCommand(int line, int id) {
    return lines.With(line, [&](SensorLine& found) {
        found.CancelCommand(id);
        return 0;
    });
}

VELMORA_DEFINE_LOG_EXPORTS(Fls)

}  // namespace velmora
