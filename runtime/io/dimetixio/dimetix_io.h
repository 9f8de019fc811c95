// The distance sensor task: sensors 0 to 9 on serial lines. The input turn copies each sensor's reading and fills the
// points; the output turn sends the tracking commands of changed output points, and of every output of a sensor that
// has just come back. A command blocks the task until the driver's thread has carried it out.
#pragma once

#include "drivers/devices/dimetix/dimetix.h"
#include "runtime/io/frame/line_task.h"

namespace velmora::dimetix {

struct SensorDevice : LineDevice {
    bool forceWrite = true;  // every output again when the sensor comes back
    bool forcePending = false;
    FlsDeviceData data{};

    // A kept sensor keeps its countdown and its last reading, but is valid again only from its next good poll.
    void Inherit(const SensorDevice& old) {
        validity.ContinueCountdown(old.validity);
        data = old.data;
    }
};

struct SensorIoLine : IoLine<SerialLineOptions, SensorDevice> {};

struct SensorDriver {
    using Line = SensorIoLine;
    static constexpr LineWording kWording{.deviceRefused = "Unable to create device %d, line %s. Error code %d. %s\n"};

    static int CreateLine(int admId, int /*type*/, std::string_view name, const SerialLineOptions& options) {
        return FlsCreateLine(admId, kFlsSerialLine, name, options);
    }
    static constexpr auto SetLineOptions = FlsSetLineOptions;
    static constexpr auto DeleteLine = FlsDeleteLine;
    static constexpr auto GetLineState = FlsGetLineState;
    static int CreateDevice(const Line& line, const SensorDevice& device) {
        return FlsCreateDevice(line.handle, device.address);
    }
    static constexpr auto DeleteDevice = FlsDeleteDevice;
};

struct SensorAddress {
    SensorIoLine* line = nullptr;
    SensorDevice* device = nullptr;
    int parameter = 0;  // 0: the sensor itself
};

class DimetixIo : public LineTask<SensorDriver, SensorAddress> {
public:
    explicit DimetixIo(const TaskFrame& frame);

private:
    SensorAddress Resolve(DeviceChain& chain) override;
    void IoReadCycle() override;
    void IoWriteCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    void Fetch(const SensorIoLine& line, SensorDevice& device);
    static void SendCommand(Link& link, double value);
};

}  // namespace velmora::dimetix
