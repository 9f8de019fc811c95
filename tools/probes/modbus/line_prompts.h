// The questions that the Modbus probes ask about a master or a slave line.
// `offered` holds the values on offer, and may be `options` itself.
#pragma once

#include "drivers/field/modbusmaster/modbusmaster.h"
#include "drivers/field/modbusslave/modbusslave.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {

inline constexpr std::string_view kAllLocalAddresses = "0.0.0.0";

ModbusLineType ChooseLineType();

template <class Options>
void AskLineOptions(ModbusLineType type, Options& options, const Options& offered) {
    if (type == ModbusLineType::Tcp) {
        options.port = Ask("TCP port", offered.port);
    } else {
        AskSerialFormat(options.serial, offered.serial);
    }
}

void AskLineTimeouts(ModbusLineType type, ModbusLineOptions& options, const ModbusLineOptions& offered);
void AskLineTimeouts(ModbusLineType type, ModbusSlaveLineOptions& options, const ModbusSlaveLineOptions& offered);

// The driver's defaults, by its CheckLineOptions.
template <class Options>
Options StartOptions(ModbusLineType type, int (*check)(std::string_view, ModbusLineType, Options&)) {
    Options options;
    check({}, type, options);
    return options;
}

}  // namespace velmora::probe
