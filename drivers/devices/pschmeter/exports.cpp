#include "drivers/devices/common/meter_line.h"
#include "drivers/devices/pschmeter/psch_device.h"

namespace velmora {

using psch::Device;

namespace {

constexpr std::size_t kLongestPassword = 7;

bool IsLineType(int type) {
    return type == 1;
}

const MeterProfile kProfile{.thread = {.name = "pschmeter.com", .version = "4.0.22.10"},
                            .devicesPerLine = 1000,
                            .bufferSize = 200,
                            .serial = {.dump = psch::DumpFrame},
                            .defaults = {.baudRate = 9600,
                                         .dataBits = 8,
                                         .parity = 'N',
                                         .stopBits = 1,
                                         .firstByteTimeout = 500,
                                         .lastByteTimeout = 100,
                                         .retryCount = 3,
                                         .scanDelay = 250},
                            .acceptsType = IsLineType,
                            .check = psch::CheckAnswer};

MeterLines<Device> lines{kProfile};

}  // namespace

VELMORA_DEFINE_METER_LINE_EXPORTS(Psch, lines)

int PschCreateDevice(int line, int variant, int address, const char* password, std::uint32_t mask) {
    if (!password || address < 0 || address > kPschHighestAddress) return Fail(kEINVAL);
    const std::string_view text{password, strnlen(password, kLongestPassword)};
    return lines.CreateDevice(
        line, [&](const Device& device) { return device.address == address; },
        [&](LineLog& log) { return std::make_shared<Device>(log, variant, address, text, mask); });
}

int PschSetDeviceParamMask(int line, int device, std::uint32_t mask) {
    return lines.WithDevice(line, device,
                            [&](Device& found) { return static_cast<int>(std::exchange(found.mask, mask)); });
}

VELMORA_DEFINE_LOG_EXPORTS(Psch)

}  // namespace velmora
