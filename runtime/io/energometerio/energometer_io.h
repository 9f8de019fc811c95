// The CE303 task: clock, settings, identity, state, instantaneous values and energy registers by tariff of meters of
// the CE300 family. The model is the meter's hardware type less 2999.
#pragma once

#include "drivers/devices/energometer/energometer.h"
#include "runtime/io/metering/meter_task.h"

namespace velmora {

struct EnergometerExports {
    static constexpr auto CreateLine = EnergometerCreateLine;
    static constexpr auto SetLineOptions = EnergometerSetLineOptions;
    static constexpr auto DeleteLine = EnergometerDeleteLine;
    static constexpr auto GetLineState = EnergometerGetLineState;
    static constexpr auto DeleteDevice = EnergometerDeleteDevice;
    static constexpr auto GetDeviceData = EnergometerGetDeviceData;
    static constexpr auto CheckLineOptions = EnergometerCheckLineOptions;
    static constexpr LineWording kWording{.deviceRefused = "Unable to create devece %d, line %s. Error code %d. %s\n"};

    static int CreateDevice(int line, const MeterIoDevice& device);
    static void SetMasks(int line, const MeterIoDevice& device);
};

class EnergometerIo final : public MeterTask<EnergometerExports> {
public:
    explicit EnergometerIo(const TaskFrame& frame);

private:
    MeterAddress Resolve(DeviceChain& chain) override;
    void Invalidate(Bytes& data) const override;
    bool IsHealthy(const MeterAddress& address) const override;
    void DumpDevices(const Line& line) const override;
    std::string Describe(const Link& link) const override;
};

}  // namespace velmora
