// One slave line: a station, and the threads that bring it requests from a serial port or from TCP clients.
// Any thread may call it.
#pragma once

#include "drivers/field/modbusslave/station.h"

namespace velmora::modbus {

inline constexpr std::string_view kSlaveVersion = "4.0.27.22";

struct SlaveLineSetup {
    int index;
    ModbusLineType type;
    std::string_view name;
    const ModbusSlaveLineOptions& options;
    const SlaveProcedures& procedures;
};

class SlaveLine {
public:
    explicit SlaveLine(const SlaveLineSetup& setup)
        : type_{setup.type}, name_{setup.name}, station_{setup.index, setup.type, setup.procedures} {}
    virtual ~SlaveLine() = default;

    ModbusLineType Type() const { return type_; }
    const std::string& Name() const { return name_; }
    Station& Units() { return station_; }

    virtual void Stop() = 0;
    virtual int State() const = 0;
    virtual void SetOptions(const ModbusSlaveLineOptions& options) = 0;
    virtual std::string ClientName(int /*client*/) const { return name_; }

private:
    const ModbusLineType type_;
    const std::string name_;
    Station station_;
};

std::shared_ptr<SlaveLine> StartSerialSlave(const SlaveLineSetup& setup);
std::shared_ptr<SlaveLine> StartTcpSlave(const SlaveLineSetup& setup);

}  // namespace velmora::modbus
