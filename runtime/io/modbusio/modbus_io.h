// The Modbus master task: polls units on serial ports, on the network and behind gateways into input points, and
// writes output points to them. Everything here runs on the task's one thread.
#pragma once

#include "runtime/io/frame/line_task.h"
#include "runtime/io/modbusio/modbus_io_device.h"

namespace velmora::modbus {

struct PollingDriver : MasterDriver<ModbusIoDevice> {
    static void SetUpDevice(const Line& line, const ModbusIoDevice& unit) {
        unit.InstallRanges(line.handle, line.name);
    }
};

struct RemoteAddress {
    const PollingDriver::Line* line = nullptr;
    ModbusIoDevice* unit = nullptr;  // null for a gateway itself
    RegisterAddress value;
    RegisterPlace place;
};

class ModbusIo : public LineTask<PollingDriver, RemoteAddress> {
public:
    explicit ModbusIo(const TaskFrame& frame);

private:
    RemoteAddress Resolve(DeviceChain& chain) override;
    void AfterResolving() override;
    void Bind(Link& link) override;
    void AfterRebuild() override;
    void IoReadCycle() override;
    void IoWriteCycle() override;
    void DumpLine(const Line& line) const override;
    std::string Describe(const Link& link) const override;

    Line& AddLine(const DeviceRecord& row, ModbusLineType type);
    int ScanRateOf(const DeviceChain& chain);
    void Poll(const Line& line, ModbusIoDevice& unit);

    RowCache<UnitRow> unitRows_;
    RowCache<int> scanRates_;
};

}  // namespace velmora::modbus
