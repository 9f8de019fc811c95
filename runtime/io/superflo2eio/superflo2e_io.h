// The SuperFlo IIE task: identification and, per run (1 to 3), static and calculated data of RU3 and RU5 flow
// computers. Each model's functions 1, 2 and 4 are groups of the block; a run is a section.
#pragma once

#include "drivers/devices/superflo2e/superflo2e.h"
#include "runtime/io/metering/meter_task.h"

namespace velmora {

struct Superflo2eExports {
    static constexpr auto CreateLine = Superflo2eCreateLine;
    static constexpr auto SetLineOptions = Superflo2eSetLineOptions;
    static constexpr auto DeleteLine = Superflo2eDeleteLine;
    static constexpr auto GetLineState = Superflo2eGetLineState;
    static constexpr auto DeleteDevice = Superflo2eDeleteDevice;
    static constexpr auto GetDeviceData = Superflo2eGetDeviceData;
    static constexpr auto CheckLineOptions = Superflo2eCheckLineOptions;

    static int CreateDevice(int line, const MeterIoDevice& device) {
        return Superflo2eCreateDevice(line, device.address, device.masks[0], device.masks[1]);
    }
    static void SetMasks(int line, const MeterIoDevice& device) {
        Superflo2eSetDeviceMask(line, device.handle, device.masks[0], device.masks[1]);
    }
    // 0 is the copy of an offline device.
    static bool IsGoodFetch(int result) { return result > 0; }
};

class Superflo2eIo final : public MeterTask<Superflo2eExports> {
public:
    explicit Superflo2eIo(const TaskFrame& frame);

private:
    MeterAddress Resolve(DeviceChain& chain) override;
    void Invalidate(Bytes& data) const override;
    bool IsHealthy(const MeterAddress& address) const override;
    Reading Read(const MeterAddress& address) const override;
    void DumpDevices(const Line& line) const override;
    std::string Describe(const Link& link) const override { return DescribeRunValue(link); }
};

}  // namespace velmora
