// What carries a master's message to a device and its answer back: a serial port or a TCP connection.
// It belongs to the line's thread, and closes itself when it fails.
#pragma once

#include <memory>

#include "drivers/common/transaction.h"
#include "drivers/field/modbusmaster/modbusmaster.h"

namespace velmora::modbus {

class Transport {
public:
    virtual ~Transport() = default;

    [[nodiscard]] virtual bool IsOpen() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void SetOptions(const ModbusLineOptions& options) = 0;

    // Checks the frame of the answer, but not whether its message fits the request.
    virtual Transaction Exchange(ByteView message) = 0;
};

// Every wait ends when `stop` becomes readable.
std::unique_ptr<Transport> MakeSerialTransport(ModbusLineType type, LineLog& log, int stop,
                                               const ModbusLineOptions& options);
std::unique_ptr<Transport> MakeTcpTransport(LineLog& log, int stop, const ModbusLineOptions& options);

}  // namespace velmora::modbus
