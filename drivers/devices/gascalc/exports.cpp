#include "drivers/devices/common/meter_line.h"
#include "drivers/devices/gascalc/spg_device.h"

namespace velmora {

using calc::SpgDevice;

namespace {

constexpr int kMaxAddress = 29;

bool IsLineType(int type) {
    return type == 1;
}

bool IsAddress(int address) {
    return (address >= 0 && address <= kMaxAddress) || address == calc::kUnaddressed;
}

const MeterProfile kProfile{
    .thread = {.name = "gascalc.com", .version = "4.0.27.9"},
    .devicesPerLine = 61,
    .bufferSize = 5700,
    .defaults = {.baudRate = 9600,
                 .dataBits = 8,
                 .parity = 'N',
                 .stopBits = 1,
                 .firstByteTimeout = 2000,
                 .lastByteTimeout = 1500,
                 .retryCount = 3,
                 .scanDelay = 250},
    .acceptsType = IsLineType,
    .check = calc::CalcCheckAnswer,
};

MeterLines<SpgDevice> lines{kProfile};

// The previous mask, with the bits that `change(SpgMasks&)` replaced.
template <class Change>
int SetMask(int line, int device, Change change) {
    return lines.WithDevice(line, device, [&](SpgDevice& found) { return static_cast<int>(change(found.masks)); });
}

}  // namespace

int SpgCreateLine(int /*owner*/, int type, std::string_view name, const SerialLineOptions& options) {
    return lines.CreateLine(type, name, options);
}

int SpgDeleteLine(int line) {
    return lines.DeleteLine(line);
}

int SpgSetLineOptions(int line, const SerialLineOptions& options) {
    return lines.SetLineOptions(line, options);
}

int SpgCheckLineOptions(std::string_view /*reserved*/, SerialLineOptions& options) {
    return lines.CheckLineOptions(options);
}

int SpgGetLineState(int line) {
    return lines.GetLineState(line);
}

int SpgCreateDevice(int line, int address, std::uint32_t pipeMask, std::uint32_t commonMask,
                    const SpgPipeParamMasks& pipeParamMasks, int gate) {
    if (!IsAddress(address) || (gate != 1 && gate != 2)) return Fail(kEINVAL);
    const calc::SpgMasks masks{pipeMask, commonMask, pipeParamMasks};
    return lines.CreateDevice(
        line, [&](const SpgDevice& device) { return device.address == address && device.gate == gate; },
        [&](LineLog& log) { return std::make_shared<SpgDevice>(log, address, gate, masks); });
}

int SpgDeleteDevice(int line, int device) {
    return lines.DeleteDevice(line, device);
}

int SpgGetDeviceData(int line, int device, std::span<std::byte> buffer) {
    return lines.GetDeviceData(line, device, buffer);
}

int SpgSetDevicePipeMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](calc::SpgMasks& masks) { return std::exchange(masks.pipes, mask); });
}

int SpgSetDeviceCommonParamMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](calc::SpgMasks& masks) {
        return std::exchange(masks.common, mask | calc::kSpgForcedCommonBits);
    });
}

int SpgSetDevicePipeParamMask(int line, int device, const SpgPipeParamMasks& given) {
    return SetMask(line, device, [&](calc::SpgMasks& masks) {
        masks.pipeParams = given;
        return 0;
    });
}

VELMORA_DEFINE_LOG_EXPORTS(Spg)

}  // namespace velmora
