// The SPT961 task: common values, twelve pipes and six mains ("magistrals") of each calculator. The model is the
// calculator's hardware type, 66 to 68.
#pragma once

#include "drivers/devices/heatcalc/heatcalc.h"
#include "runtime/io/metering/calc_io.h"

namespace velmora {

// The driver's masks in MeterIoDevice::masks.
enum SptMask { kSptCommonMask, kSptPipeParamMask, kSptPipeMask, kSptMainsParamMask, kSptMainsMask };

struct SptExports {
    static constexpr auto CreateLine = SptCreateLine;
    static constexpr auto SetLineOptions = SptSetLineOptions;
    static constexpr auto DeleteLine = SptDeleteLine;
    static constexpr auto GetLineState = SptGetLineState;
    static constexpr auto DeleteDevice = SptDeleteDevice;
    static constexpr auto GetDeviceData = SptGetDeviceData;
    static constexpr auto CheckLineOptions = SptCheckLineOptions;

    static int CreateDevice(int line, const MeterIoDevice& device);
    static void SetMasks(int line, const MeterIoDevice& device);
};

class HeatcalcIo final : public CalcIo<SptExports> {
public:
    explicit HeatcalcIo(const TaskFrame& frame);

private:
    void DumpDevices(const Line& line) const override;
};

}  // namespace velmora
