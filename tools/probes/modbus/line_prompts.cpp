#include "tools/probes/modbus/line_prompts.h"

namespace velmora::probe {

ModbusLineType ChooseLineType() {
    return static_cast<ModbusLineType>(ChooseFromStartMenu("line type", {"Modbus RTU", "Modbus TCP", "Modbus ASCII"}));
}

void AskLineTimeouts(ModbusLineType type, ModbusLineOptions& options, const ModbusLineOptions& offered) {
    if (type != ModbusLineType::Tcp) return AskSerialTimeouts(options.serial, offered.serial);
    options.connectTimeout = Ask("TCP connect timeout", offered.connectTimeout);
    options.writeTimeout = Ask("TCP write timeout", offered.writeTimeout);
    options.readTimeout = Ask("TCP read timeout", offered.readTimeout);
    options.serial.retryCount = Ask("TCP retry count", offered.serial.retryCount);
    options.serial.scanDelay = Ask("TCP scan delay", offered.serial.scanDelay);
}

void AskLineTimeouts(ModbusLineType type, ModbusSlaveLineOptions& options, const ModbusSlaveLineOptions& offered) {
    if (type == ModbusLineType::Tcp) {
        options.writeTimeout = Ask("TCP write timeout", offered.writeTimeout);
        options.keepAliveTimeout = Ask("TCP keep alive timeout", offered.keepAliveTimeout);
    } else {
        options.serial.lastByteTimeout = Ask("COM last byte timeout", offered.serial.lastByteTimeout);
    }
}

}  // namespace velmora::probe
