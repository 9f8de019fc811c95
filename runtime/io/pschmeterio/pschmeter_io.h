// The PSCh-3TA task: clock, limits, tariff energies, overloads, status characters, event times and powers of PSCh-3TA
// and SEB-2A meters. A meter is known on its line by address and meter type, its hardware type less 1899.
#pragma once

#include "drivers/devices/pschmeter/pschmeter.h"
#include "runtime/io/metering/meter_task.h"

namespace velmora {

struct PschExports {
    static constexpr auto CreateLine = PschCreateLine;
    static constexpr auto SetLineOptions = PschSetLineOptions;
    static constexpr auto DeleteLine = PschDeleteLine;
    static constexpr auto GetLineState = PschGetLineState;
    static constexpr auto DeleteDevice = PschDeleteDevice;
    static constexpr auto GetDeviceData = PschGetDeviceData;
    static constexpr auto CheckLineOptions = PschCheckLineOptions;
    static constexpr LineWording kWording = [] {
        LineWording wording = kMeterWording;
        wording.deviceRefused = "Unable to create device %03d, line %s. Error code %d. %s\n";
        return wording;
    }();

    static int CreateDevice(int line, const MeterIoDevice& device) {
        return PschCreateDevice(line, device.model, device.address, device.password.c_str(), device.masks[0]);
    }
    static void SetMasks(int line, const MeterIoDevice& device) {
        PschSetDeviceParamMask(line, device.handle, device.masks[0]);
    }
};

class PschmeterIo final : public MeterTask<PschExports> {
public:
    explicit PschmeterIo(const TaskFrame& frame);

private:
    MeterAddress Resolve(DeviceChain& chain) override;
    void Invalidate(Bytes& data) const override;
    bool IsHealthy(const MeterAddress& address) const override;
    void DumpDevices(const Line& line) const override;
};

}  // namespace velmora
