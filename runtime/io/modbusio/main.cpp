// modbusio: the node as a Modbus master.
#include "runtime/io/modbusio/modbus_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "modbusio",
        .title = "Velmora-4 Runtime Modbus I/O Task.",
        .version = "4.0.27.31",
        .entries = {InputEntry(34), OutputEntry(35)},
        .requiredTables = kIoTables,
        .wording = {.logLevel = "LogLevel"},
    };
    return RunTask<modbus::ModbusIo>(profile, argc, argv);
}
