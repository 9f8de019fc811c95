// The SuperFlo 21B task: the system time and, per run (1 to 4), flow data, gas, orifice and run options and the
// records of the previous hour and day. Functions 1 to 7 are the groups of the block; a run is a section.
#pragma once

#include "drivers/devices/superflo21/superflo21.h"
#include "runtime/io/metering/meter_task.h"

namespace velmora {

struct Superflo21Exports {
    static constexpr auto CreateLine = Superflo21CreateLine;
    static constexpr auto SetLineOptions = Superflo21SetLineOptions;
    static constexpr auto DeleteLine = Superflo21DeleteLine;
    static constexpr auto GetLineState = Superflo21GetLineState;
    static constexpr auto DeleteDevice = Superflo21DeleteDevice;
    static constexpr auto GetDeviceData = Superflo21GetDeviceData;
    static constexpr auto CheckLineOptions = Superflo21CheckLineOptions;

    static int CreateDevice(int line, const MeterIoDevice& device) {
        return Superflo21CreateDevice(line, device.address, device.masks[0], device.masks[1]);
    }
    static void SetMasks(int line, const MeterIoDevice& device) {
        Superflo21SetDeviceMask(line, device.handle, device.masks[0], device.masks[1]);
    }
    // 0 is the copy of an offline device.
    static bool IsGoodFetch(int result) { return result > 0; }
};

class Superflo21Io final : public MeterTask<Superflo21Exports> {
public:
    explicit Superflo21Io(const TaskFrame& frame);

private:
    MeterAddress Resolve(DeviceChain& chain) override;
    void Invalidate(Bytes& data) const override;
    bool IsHealthy(const MeterAddress& address) const override;
    void DumpDevices(const Line& line) const override;
    std::string Describe(const Link& link) const override { return DescribeRunValue(link); }
};

}  // namespace velmora
