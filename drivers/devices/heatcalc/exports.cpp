#include "drivers/devices/common/calc_profile.h"
#include "drivers/devices/heatcalc/spt_device.h"

namespace velmora {

using calc::SptDevice;

namespace {

bool IsLineType(int type) {
    return type == 1 || type == 2;
}

const MeterProfile kProfile = calc::CalcProfile({.name = "heatcalc.com", .version = "4.0.22.7"}, IsLineType);

MeterLines<SptDevice> lines{kProfile};

// The previous mask, with the bits that `change(SptMasks&)` replaced.
template <class Change>
int SetMask(int line, int device, Change change) {
    return lines.WithDevice(line, device, [&](SptDevice& found) { return static_cast<int>(change(found.masks)); });
}

}  // namespace

VELMORA_DEFINE_METER_LINE_EXPORTS(Spt, lines)

int SptCreateDevice(int line, int address, int model, std::uint32_t pipeMask, std::uint32_t mainsMask,
                    std::uint32_t commonMask, std::uint32_t pipeParamMask, std::uint32_t mainsParamMask, int gate) {
    if (!calc::IsCalcAddress(address) || (gate != 1 && gate != 2)) return Fail(kEINVAL);
    const calc::SptMasks masks{pipeMask, mainsMask, commonMask, pipeParamMask, mainsParamMask};
    return lines.CreateDevice(
        line, [&](const SptDevice& device) { return device.address == address && device.gate == gate; },
        [&](LineLog& log) { return std::make_shared<SptDevice>(log, address, model, gate, masks); });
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
