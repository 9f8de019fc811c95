#include "drivers/devices/common/calc_profile.h"
#include "drivers/devices/gascalc/spg_device.h"

namespace velmora {

using calc::SpgDevice;

namespace {

bool IsLineType(int type) {
    return type == 1;
}

const MeterProfile kProfile = calc::CalcProfile({.name = "gascalc.com", .version = "4.0.27.9"}, IsLineType);

MeterLines<SpgDevice> lines{kProfile};

// The previous mask, with the bits that `change(SpgMasks&)` replaced.
template <class Change>
int SetMask(int line, int device, Change change) {
    return lines.WithDevice(line, device, [&](SpgDevice& found) { return static_cast<int>(change(found.masks)); });
}

}  // namespace

VELMORA_DEFINE_METER_LINE_EXPORTS(Spg, lines)

int SpgCreateDevice(int line, int address, std::uint32_t pipeMask, std::uint32_t commonMask,
                    const SpgPipeParamMasks& pipeParamMasks, int gate) {
    if (!calc::IsCalcAddress(address) || (gate != 1 && gate != 2)) return Fail(kEINVAL);
    const calc::SpgMasks masks{pipeMask, commonMask, pipeParamMasks};
    return lines.CreateDevice(
        line, [&](const SpgDevice& device) { return device.address == address && device.gate == gate; },
        [&](LineLog& log) { return std::make_shared<SpgDevice>(log, address, gate, masks); });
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
