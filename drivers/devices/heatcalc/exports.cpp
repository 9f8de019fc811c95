#include "drivers/devices/common/meter_line.h"
#include "drivers/devices/heatcalc/spt_device.h"

namespace velmora {

using calc::SptDevice;

namespace {

constexpr int kMaxAddress = 29;

bool IsLineType(int type) {
    return type == 1 || type == 2;
}

bool IsAddress(int address) {
    return (address >= 0 && address <= kMaxAddress) || address == calc::kUnaddressed;
}

const MeterProfile kProfile{
    .thread = {.name = "heatcalc.com", .version = "4.0.22.7"},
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

MeterLines<SptDevice> lines{kProfile};

// The previous mask, with the bits that `change(SptMasks&)` replaced.
template <class Change>
int SetMask(int line, int device, Change change) {
    return lines.WithDevice(line, device, [&](SptDevice& found) { return static_cast<int>(change(found.masks)); });
}

}  // namespace

int SptCreateLine(int /*owner*/, int type, std::string_view name, const SerialLineOptions& options) {
    return lines.CreateLine(type, name, options);
}

int SptDeleteLine(int line) {
    return lines.DeleteLine(line);
}

int SptSetLineOptions(int line, const SerialLineOptions& options) {
    return lines.SetLineOptions(line, options);
}

int SptCheckLineOptions(std::string_view /*reserved*/, SerialLineOptions& options) {
    return lines.CheckLineOptions(options);
}

int SptGetLineState(int line) {
    return lines.GetLineState(line);
}

int SptCreateDevice(int line, int address, int model, std::uint32_t pipeMask, std::uint32_t mainsMask,
                    std::uint32_t commonMask, std::uint32_t pipeParamMask, std::uint32_t mainsParamMask, int gate) {
    if (!IsAddress(address) || (gate != 1 && gate != 2)) return Fail(kEINVAL);
    const calc::SptMasks masks{pipeMask, mainsMask, commonMask, pipeParamMask, mainsParamMask};
    return lines.CreateDevice(
        line, [&](const SptDevice& device) { return device.address == address && device.gate == gate; },
        [&](LineLog& log) { return std::make_shared<SptDevice>(log, address, model, gate, masks); });
}

int SptDeleteDevice(int line, int device) {
    return lines.DeleteDevice(line, device);
}

int SptGetDeviceData(int line, int device, std::span<std::byte> buffer) {
    return lines.GetDeviceData(line, device, buffer);
}

int SptSetDevicePipeMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](calc::SptMasks& masks) { return std::exchange(masks.pipes, mask); });
}

int SptSetDeviceMagMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](calc::SptMasks& masks) { return std::exchange(masks.mains, mask); });
}

int SptSetDeviceCommonParamMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](calc::SptMasks& masks) {
        return std::exchange(masks.common, mask | calc::kSptForcedCommonBits);
    });
}

int SptSetDevicePipeParamMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](calc::SptMasks& masks) { return std::exchange(masks.pipeParams, mask); });
}

int SptSetDeviceMagParamMask(int line, int device, std::uint32_t mask) {
    return SetMask(line, device, [&](calc::SptMasks& masks) { return std::exchange(masks.mainsParams, mask); });
}

VELMORA_DEFINE_LOG_EXPORTS(Spt)

}  // namespace velmora
