#include "drivers/devices/common/meter_line.h"
#include "drivers/devices/mercury/mrc_device.h"

namespace velmora {

using mrc::Device;

namespace {

constexpr std::size_t kPasswordSize = 6;

const MeterProfile kProfile{.thread = {.name = "mercury.com", .version = "4.0.22.7"},
                            .devicesPerLine = 255,
                            .bufferSize = 200,
                            .serial = {.dump = mrc::DumpFrame},
                            .defaults = {.baudRate = 9600,
                                         .dataBits = 8,
                                         .parity = 'N',
                                         .stopBits = 1,
                                         .firstByteTimeout = 500,
                                         .lastByteTimeout = 100,
                                         .retryCount = 3,
                                         .scanDelay = 250},
                            .check = mrc::CheckAnswer};

MeterLines<Device> lines{kProfile};

template <class Setter>
int SetMask(int line, int device, Setter set) {
    return lines.WithDevice(line, device, [&](Device& found) { return static_cast<int>(set(found)); });
}

}  // namespace

int MrcCreateLine(int /*owner*/, std::string_view name, const SerialLineOptions& options) {
    return lines.CreateLine(0, name, options);
}
int MrcDeleteLine(int line) {
    return lines.DeleteLine(line);
}
int MrcSetLineOptions(int line, const SerialLineOptions& options) {
    return lines.SetLineOptions(line, options);
}
int MrcCheckLineOptions(std::string_view /*reserved*/, SerialLineOptions& options) {
    return lines.CheckLineOptions(options);
}
int MrcGetLineState(int line) {
    return lines.GetLineState(line);
}
int MrcDeleteDevice(int line, int device) {
    return lines.DeleteDevice(line, device);
}
int MrcGetDeviceData(int line, int device, std::span<std::byte> buffer) {
    return lines.GetDeviceData(line, device, buffer);
}

int MrcCreateDevice(int line, int address, const char* password) {
    if (!password || address < 0 || address > kMrcHighestAddress) return Fail(kEINVAL);
    const std::string_view text{password, strnlen(password, kPasswordSize)};
    return lines.CreateDevice(
        line, [&](const Device& device) { return device.address == address; },
        [&](LineLog& log) { return std::make_shared<Device>(log, address, text); });
}

int MrcSetDeviceTimeMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](Device& found) { return std::exchange(found.timeMask, mask | 1); });
}
int MrcSetDeviceQMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](Device& found) { return std::exchange(found.energyMask, mask); });
}
int MrcSetDeviceParamMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](Device& found) { return std::exchange(found.parameterMask, mask | 0x20); });
}

double MrcMultiplier(std::uint8_t code) {
    constexpr double kDivisors[] = {5000, 25000, 1250, 500, 1000, 250};
    const int index = code & 0x0F;
    return index < static_cast<int>(std::size(kDivisors)) ? kDivisors[index] : 1;
}

VELMORA_DEFINE_LOG_EXPORTS(Mrc)

}  // namespace velmora
