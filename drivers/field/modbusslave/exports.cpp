#include "drivers/common/line_table.h"
#include "drivers/field/modbusslave/modbusslave.h"
#include "drivers/field/modbusslave/slave_line.h"

namespace velmora {

using namespace modbus;

namespace {

constexpr ModbusSlaveLineOptions kDefaults{
    .serial = {.baudRate = 38400, .dataBits = 8, .parity = 'N', .stopBits = 1, .lastByteTimeout = 100},
    .port = kDefaultPort,
    .writeTimeout = 1000,
    .keepAliveTimeout = 120000};

SlaveProcedures procedures;
LineTable<SlaveLine> lines;

template <class Action>
int WithUnit(int line, int unit, Action action) {
    return lines.With(line, [&](SlaveLine& found) { return found.Units().WithUnit(unit, action); });
}

}  // namespace

int ModbusSlaveCreateLine(int /*owner*/, ModbusLineType type, std::string_view name,
                          const ModbusSlaveLineOptions& options) {
    if (!IsKnown(type)) return Fail(kEINVAL);
    name = CutLineName(name);
    const auto start = type == ModbusLineType::Tcp ? StartTcpSlave : StartSerialSlave;
    return lines.Create([&](const SlaveLine& line) { return line.Type() == type && line.Name() == name; },
                        [&](int index) {
                            return start({index, type, name, options, procedures});
                        });
}

int ModbusSlaveDeleteLine(int line) {
    return lines.Delete(line);
}

int ModbusSlaveCheckLineOptions(std::string_view /*name*/, ModbusLineType type, ModbusSlaveLineOptions& options) {
    if (!IsKnown(type)) return Fail(kEINVAL);
    if (type == ModbusLineType::Tcp) {
        DefaultUnlessPositive(options.port, kDefaults.port);
        DefaultUnlessPositive(options.writeTimeout, kDefaults.writeTimeout);
        DefaultUnlessPositive(options.keepAliveTimeout, kDefaults.keepAliveTimeout);
    } else {
        FillPortDefaults(options.serial, kDefaults.serial);
    }
    return 0;
}

int ModbusSlaveSetLineOptions(int line, const ModbusSlaveLineOptions& options) {
    return lines.With(line, [&](SlaveLine& found) { found.SetOptions(options); });
}

int ModbusSlaveGetLineType(int line) {
    return lines.With(line, [](SlaveLine& found) { return static_cast<int>(found.Type()); });
}

int ModbusSlaveGetLineState(int line) {
    return lines.With(line, [](SlaveLine& found) { return found.State(); });
}

std::string ModbusSlaveGetLineName(int line, int client) {
    std::string name;
    lines.With(line, [&](SlaveLine& found) { name = found.ClientName(client); });
    return name;
}

int ModbusSlaveCreateDevice(int line, int address) {
    return lines.With(line,
                      [&](SlaveLine& found) { return found.Units().CreateUnit(static_cast<std::uint8_t>(address)); });
}

int ModbusSlaveDeleteDevice(int line, int address) {
    return lines.With(line, [&](SlaveLine& found) { return found.Units().DeleteUnit(address); });
}

int ModbusSlaveSetExceptionStatus(int line, int unit, int value) {
    return WithUnit(line, unit, [&](ServedUnit& found) { found.exceptionStatus = static_cast<std::uint8_t>(value); });
}

int ModbusSlaveSetDiagnosticRegister(int line, int unit, int value) {
    return WithUnit(line, unit,
                    [&](ServedUnit& found) { found.diagnosticRegister = static_cast<std::uint16_t>(value); });
}

int ModbusSlaveGetDiagnostic(int line, int unit, ModbusSlaveDiagnostic& diagnostic) {
    if (!IsAddress(unit)) return lines.With(line, [&](SlaveLine& found) { diagnostic = found.Units().Diagnostic(); });
    return WithUnit(line, unit, [&](ServedUnit& found) { diagnostic = found.diagnostic; });
}

int ModbusSlaveResetDiagnostic(int line, int unit) {
    if (!IsAddress(unit)) return lines.With(line, [](SlaveLine& found) { found.Units().ResetDiagnostics(); });
    return WithUnit(line, unit, [](ServedUnit& found) { found.diagnostic = {}; });
}

ModbusSlaveDriverProc ModbusSlaveSetDriverProc(ModbusSlaveDriverProc procedure, void* user) {
    return procedures.request.Set(procedure, user);
}

ModbusSlaveWriteProc ModbusSlaveSetWriteProc(ModbusSlaveWriteProc procedure, void* user) {
    return procedures.write.Set(procedure, user);
}

int ModbusSlaveSetRanges(int line, int unit, int function, int width, ModbusRanges ranges, ModbusAccess mask) {
    return WithUnit(line, unit, [&](ServedUnit& found) { return found.SetRanges(function, width, ranges, mask); });
}

int ModbusSlaveSetRangesRefusing(int line, int unit, int function, int width, ModbusRanges ranges, ModbusAccess mask,
                                 ModbusRanges refused) {
    return WithUnit(line, unit,
                    [&](ServedUnit& found) { return found.SetRanges(function, width, ranges, mask, refused); });
}

int ModbusSlaveAddRanges(int line, int unit, int function, int width, ModbusRanges ranges, ModbusAccess mask) {
    return WithUnit(line, unit, [&](ServedUnit& found) { return found.AddRanges(function, width, ranges, mask); });
}

int ModbusSlaveDeleteRanges(int line, int unit, int function, int width, ModbusRanges ranges, ModbusAccess mask) {
    return WithUnit(line, unit, [&](ServedUnit& found) { return found.DeleteRanges(function, width, ranges, mask); });
}

int ModbusSlaveSetRangesData(int line, int unit, int function, int width, ModbusRanges ranges, ByteView data) {
    return WithUnit(line, unit, [&](ServedUnit& found) { return found.SetData(function, width, ranges, data); });
}

int ModbusSlaveSetRangesAvailable(int line, int unit, int function, int width, ModbusRanges ranges, bool available) {
    return WithUnit(line, unit,
                    [&](ServedUnit& found) { return found.SetAvailable(function, width, ranges, available); });
}

int ModbusSlaveSetCoils(int line, int unit, ModbusRanges ranges, ModbusAccess mask) {
    return ModbusSlaveSetRanges(line, unit, kReadCoils, kCoilWidth, ranges, mask);
}

int ModbusSlaveAddCoils(int line, int unit, ModbusRanges ranges, ModbusAccess mask) {
    return ModbusSlaveAddRanges(line, unit, kReadCoils, kCoilWidth, ranges, mask);
}

int ModbusSlaveDeleteCoils(int line, int unit, ModbusRanges ranges, ModbusAccess mask) {
    return ModbusSlaveDeleteRanges(line, unit, kReadCoils, kCoilWidth, ranges, mask);
}

int ModbusSlaveSetCoilsData(int line, int unit, ModbusRanges ranges, ByteView bits) {
    return ModbusSlaveSetRangesData(line, unit, kReadCoils, kCoilWidth, ranges, bits);
}

int ModbusSlaveSetDiscreteInputs(int line, int unit, ModbusRanges ranges) {
    return ModbusSlaveSetRanges(line, unit, kReadDiscreteInputs, kCoilWidth, ranges, ModbusAccess::Served);
}

int ModbusSlaveAddDiscreteInputs(int line, int unit, ModbusRanges ranges) {
    return ModbusSlaveAddRanges(line, unit, kReadDiscreteInputs, kCoilWidth, ranges, ModbusAccess::Served);
}

int ModbusSlaveDeleteDiscreteInputs(int line, int unit, ModbusRanges ranges) {
    return ModbusSlaveDeleteRanges(line, unit, kReadDiscreteInputs, kCoilWidth, ranges, ModbusAccess::Served);
}

int ModbusSlaveSetDiscreteInputsData(int line, int unit, ModbusRanges ranges, ByteView bits) {
    return ModbusSlaveSetRangesData(line, unit, kReadDiscreteInputs, kCoilWidth, ranges, bits);
}

int ModbusSlaveSetHoldingRegs(int line, int unit, ModbusRanges ranges, ModbusAccess mask) {
    return ModbusSlaveSetRanges(line, unit, kReadHoldingRegs, kRegisterWidth, ranges, mask);
}

int ModbusSlaveAddHoldingRegs(int line, int unit, ModbusRanges ranges, ModbusAccess mask) {
    return ModbusSlaveAddRanges(line, unit, kReadHoldingRegs, kRegisterWidth, ranges, mask);
}

int ModbusSlaveDeleteHoldingRegs(int line, int unit, ModbusRanges ranges, ModbusAccess mask) {
    return ModbusSlaveDeleteRanges(line, unit, kReadHoldingRegs, kRegisterWidth, ranges, mask);
}

int ModbusSlaveSetHoldingRegsData(int line, int unit, ModbusRanges ranges, std::span<const std::uint16_t> values) {
    return ModbusSlaveSetRangesData(line, unit, kReadHoldingRegs, kRegisterWidth, ranges, std::as_bytes(values));
}

int ModbusSlaveSetInputRegs(int line, int unit, ModbusRanges ranges) {
    return ModbusSlaveSetRanges(line, unit, kReadInputRegs, kRegisterWidth, ranges, ModbusAccess::Served);
}

int ModbusSlaveAddInputRegs(int line, int unit, ModbusRanges ranges) {
    return ModbusSlaveAddRanges(line, unit, kReadInputRegs, kRegisterWidth, ranges, ModbusAccess::Served);
}

int ModbusSlaveDeleteInputRegs(int line, int unit, ModbusRanges ranges) {
    return ModbusSlaveDeleteRanges(line, unit, kReadInputRegs, kRegisterWidth, ranges, ModbusAccess::Served);
}

int ModbusSlaveSetInputRegsData(int line, int unit, ModbusRanges ranges, std::span<const std::uint16_t> values) {
    return ModbusSlaveSetRangesData(line, unit, kReadInputRegs, kRegisterWidth, ranges, std::as_bytes(values));
}

VELMORA_DEFINE_LOG_EXPORTS(ModbusSlave)

}  // namespace velmora
