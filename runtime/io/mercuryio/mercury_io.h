// The Mercury 230 task: stored energies by kind, tariff and period, instantaneous and configuration values, the status
// bytes and the times of the event journal. Masks 0, 1 and 2 are the journal, energy and parameter masks.
#pragma once

#include "drivers/devices/mercury/mercury.h"
#include "runtime/io/metering/meter_task.h"

namespace velmora {

struct MercuryExports {
    static int CreateLine(int owner, int /*type*/, std::string_view name, const SerialLineOptions& options) {
        return MrcCreateLine(owner, name, options);
    }
    static constexpr auto SetLineOptions = MrcSetLineOptions;
    static constexpr auto DeleteLine = MrcDeleteLine;
    static constexpr auto GetLineState = MrcGetLineState;
    static constexpr auto DeleteDevice = MrcDeleteDevice;
    static constexpr auto GetDeviceData = MrcGetDeviceData;
    static constexpr auto CheckLineOptions = MrcCheckLineOptions;

    static int CreateDevice(int line, const MeterIoDevice& device) {
        return MrcCreateDevice(line, device.address, device.password.c_str());
    }
    static void SetMasks(int line, const MeterIoDevice& device) {
        MrcSetDeviceTimeMask(line, device.handle, device.masks[0]);
        MrcSetDeviceQMask(line, device.handle, device.masks[1]);
        MrcSetDeviceParamMask(line, device.handle, device.masks[2]);
    }
};

class MercuryIo final : public MeterTask<MercuryExports> {
public:
    explicit MercuryIo(const TaskFrame& frame);

private:
    MeterAddress Resolve(DeviceChain& chain) override;
    Reading Read(const MeterAddress& address) const override;
    void Invalidate(Bytes& data) const override;
    bool IsHealthy(const MeterAddress& address) const override;
    void DumpDevices(const Line& line) const override;
};

}  // namespace velmora
