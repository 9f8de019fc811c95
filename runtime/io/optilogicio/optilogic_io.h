// The task for Optilogic modules: on a serial port, on a controller's bus, or on that bus through the Modbus gateway
// of the same computer. Points name channels and their functions; the models' register maps do the rest.
#pragma once

#include "runtime/io/frame/line_task.h"
#include "runtime/io/modbus/master_lines.h"
#include "runtime/io/optilogicio/module.h"

namespace velmora::optilogic {

struct BusDriver : modbus::MasterDriver<OptModule> {
    static void SetUpDevice(const Line& line, OptModule& module) { module.OptSetupModule(line.handle, line.name); }
};

struct ChannelAddress {
    const BusDriver::Line* line = nullptr;
    OptModule* module = nullptr;
    Channel channel;
    bool owed = false;  // an output that could not be stored while the module was in another mode
};

class OptilogicIo : public LineTask<BusDriver, ChannelAddress> {
public:
    explicit OptilogicIo(const TaskFrame& frame);

private:
    ChannelAddress Resolve(DeviceChain& chain) override;
    void AfterRebuild() override;
    void IoReadCycle() override;
    void IoWriteCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    Line& AddLine(const DeviceChain& chain);
    static void PutOutput(Link& link, double raw);
};

}  // namespace velmora::optilogic
