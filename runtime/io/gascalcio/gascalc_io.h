// The SPG761 task: common values and eight pipes of each calculator, with the gas composition.
#pragma once

#include "drivers/devices/gascalc/gascalc.h"
#include "runtime/io/metering/calc_io.h"

namespace velmora {

// The driver's masks in MeterIoDevice::masks.
enum SpgMask { kSpgCommonMask, kSpgPipeMaskA, kSpgPipeMaskB, kSpgPipeMask };

struct SpgExports {
    static constexpr auto CreateLine = SpgCreateLine;
    static constexpr auto SetLineOptions = SpgSetLineOptions;
    static constexpr auto DeleteLine = SpgDeleteLine;
    static constexpr auto GetLineState = SpgGetLineState;
    static constexpr auto DeleteDevice = SpgDeleteDevice;
    static constexpr auto GetDeviceData = SpgGetDeviceData;
    static constexpr auto CheckLineOptions = SpgCheckLineOptions;

    static int CreateDevice(int line, const MeterIoDevice& device);
    static void SetMasks(int line, const MeterIoDevice& device);
};

class GascalcIo final : public CalcIo<SpgExports> {
public:
    explicit GascalcIo(const TaskFrame& frame);

private:
    void DumpDevices(const Line& line) const override;
};

}  // namespace velmora
