// modbusgate: the node as a Modbus slave.
#include "runtime/io/modbusgate/modbus_gate.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "modbusgate",
        .title = "Velmora-4 Runtime Modbus Server.",
        .version = "4.0.22.24",
        .entries = {ServerEntry(39)},
        .requiredTables = kServerTables,
    };
    return RunTask<modbus::ModbusGate>(profile, argc, argv);
}
