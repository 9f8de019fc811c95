// How transactions and poll cycles enter the diagnostic block of a line or a device.
// The caller holds the line's lock.
#pragma once

#include "drivers/common/transaction.h"
#include "drivers/field/modbusmaster/modbusmaster.h"

namespace velmora::modbus {

// All but `broadcasts`, which only the line counts.
void CountTransaction(ModbusMasterDiagnostic& counters, const Transaction& transaction);
void CountCycle(ModbusMasterDiagnostic& counters, std::chrono::milliseconds duration);

}  // namespace velmora::modbus
