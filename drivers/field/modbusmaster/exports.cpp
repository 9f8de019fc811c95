#include "drivers/common/line_table.h"
#include "drivers/field/modbusmaster/master_line.h"
#include "drivers/field/modbusmaster/modbusmaster.h"

namespace velmora {

using namespace modbus;

namespace {

constexpr SerialLineOptions kSerialDefaults{.baudRate = 38400,
                                            .dataBits = 8,
                                            .parity = 'N',
                                            .stopBits = 1,
                                            .firstByteTimeout = 200,
                                            .lastByteTimeout = 100,
                                            .retryCount = 3,
                                            .scanDelay = 250};
constexpr ModbusLineOptions kTcpDefaults{.serial = {.retryCount = 1, .scanDelay = 250},
                                         .port = kDefaultPort,
                                         .connectTimeout = 10000,
                                         .writeTimeout = 1000,
                                         .readTimeout = 1000};

LineTable<MasterLine> lines;

template <class Action>
int WithDevice(int line, int address, Action action) {
    return lines.With(line, [&](MasterLine& found) { return found.WithDevice(address, action); });
}

// Building allocates, so it too happens where exceptions are caught.
template <class Build>
int SendBuilt(int line, const RequestOutputs& outputs, Build build) {
    return FailOnException([&] { return ModbusMasterSendQuery(line, build(), outputs); });
}

int SendFields(int line, int unit, Function function, std::initializer_list<int> fields,
               const RequestOutputs& outputs) {
    return SendBuilt(line, outputs, [&] { return BuildRequest(unit, function, fields); });
}

}  // namespace

int ModbusMasterCreateLine(int /*owner*/, ModbusLineType type, std::string_view name,
                           const ModbusLineOptions& options) {
    if (!IsKnown(type)) return Fail(kEINVAL);
    name = CutLineName(name);
    return lines.Create([&](const MasterLine& line) { return line.Type() == type && line.Name() == name; },
                        [&](int) { return std::make_shared<MasterLine>(type, name, options); });
}

int ModbusMasterDeleteLine(int line) {
    return lines.Delete(line);
}

int ModbusMasterCheckLineOptions(std::string_view /*name*/, ModbusLineType type, ModbusLineOptions& options) {
    if (!IsKnown(type)) return Fail(kEINVAL);
    if (type == ModbusLineType::Tcp) {
        FillPollDefaults(options.serial, kTcpDefaults.serial);
        DefaultUnlessPositive(options.port, kTcpDefaults.port);
        DefaultUnlessPositive(options.connectTimeout, kTcpDefaults.connectTimeout);
        DefaultUnlessPositive(options.writeTimeout, kTcpDefaults.writeTimeout);
        DefaultUnlessPositive(options.readTimeout, kTcpDefaults.readTimeout);
    } else {
        FillPortDefaults(options.serial, kSerialDefaults);
        FillPollDefaults(options.serial, kSerialDefaults);
    }
    return 0;
}

int ModbusMasterSetLineOptions(int line, const ModbusLineOptions& options) {
    return lines.With(line, [&](MasterLine& found) { found.SetOptions(options); });
}

int ModbusMasterGetLineType(int line) {
    return lines.With(line, [](MasterLine& found) { return static_cast<int>(found.Type()); });
}

int ModbusMasterGetLineState(int line) {
    return lines.With(line, [](MasterLine& found) { return found.State(); });
}

std::optional<ModbusLineAddress> ModbusMasterGetLineAddr(int line) {
    std::optional<ModbusLineAddress> address;
    lines.With(line, [&](MasterLine& found) { address = {.name = found.Name(), .options = found.Options()}; });
    return address;
}

int ModbusMasterCreateDevice(int line, int address) {
    return lines.With(line, [&](MasterLine& found) { return found.CreateDevice(static_cast<std::uint8_t>(address)); });
}

int ModbusMasterDeleteDevice(int line, int address) {
    return lines.With(line, [&](MasterLine& found) { return found.DeleteDevice(address); });
}

int ModbusMasterGetDeviceState(int line, int address) {
    return WithDevice(line, address, [](PolledDevice& found) { return found.IsOnline() ? 1 : 0; });
}

int ModbusMasterGetDiagnostic(int line, int device, ModbusMasterDiagnostic& diagnostic) {
    if (!IsAddress(device)) return lines.With(line, [&](MasterLine& found) { diagnostic = found.Diagnostic(); });
    return WithDevice(line, device, [&](PolledDevice& found) { diagnostic = found.diagnostic; });
}

int ModbusMasterResetDiagnostic(int line, int device) {
    if (!IsAddress(device)) return lines.With(line, [](MasterLine& found) { found.ResetDiagnostics(); });
    return WithDevice(line, device, [](PolledDevice& found) { found.diagnostic = {}; });
}

int ModbusMasterSetRanges(int line, int device, int function, int width, ModbusRanges ranges) {
    return WithDevice(line, device, [&](PolledDevice& found) { return found.SetRanges(function, width, ranges); });
}

int ModbusMasterAddRanges(int line, int device, int function, int width, ModbusRanges ranges) {
    return WithDevice(line, device, [&](PolledDevice& found) { return found.AddRanges(function, width, ranges); });
}

int ModbusMasterDeleteRanges(int line, int device, int function, int width, ModbusRanges ranges) {
    return WithDevice(line, device, [&](PolledDevice& found) { return found.DeleteRanges(function, width, ranges); });
}

int ModbusMasterGetRangesData(int line, int device, int function, int width, ModbusRanges ranges,
                              std::span<std::byte> validity, std::span<std::byte> data) {
    return WithDevice(line, device,
                      [&](PolledDevice& found) { return found.GetData(function, width, ranges, validity, data); });
}

int ModbusMasterSetCoils(int line, int device, ModbusRanges ranges) {
    return ModbusMasterSetRanges(line, device, kReadCoils, kCoilWidth, ranges);
}

int ModbusMasterAddCoils(int line, int device, ModbusRanges ranges) {
    return ModbusMasterAddRanges(line, device, kReadCoils, kCoilWidth, ranges);
}

int ModbusMasterDeleteCoils(int line, int device, ModbusRanges ranges) {
    return ModbusMasterDeleteRanges(line, device, kReadCoils, kCoilWidth, ranges);
}

int ModbusMasterGetCoilsData(int line, int device, ModbusRanges ranges, std::span<std::byte> validity,
                             std::span<std::byte> bits) {
    return ModbusMasterGetRangesData(line, device, kReadCoils, kCoilWidth, ranges, validity, bits);
}

int ModbusMasterSetDiscreteInputs(int line, int device, ModbusRanges ranges) {
    return ModbusMasterSetRanges(line, device, kReadDiscreteInputs, kCoilWidth, ranges);
}

int ModbusMasterAddDiscreteInputs(int line, int device, ModbusRanges ranges) {
    return ModbusMasterAddRanges(line, device, kReadDiscreteInputs, kCoilWidth, ranges);
}

int ModbusMasterDeleteDiscreteInputs(int line, int device, ModbusRanges ranges) {
    return ModbusMasterDeleteRanges(line, device, kReadDiscreteInputs, kCoilWidth, ranges);
}

int ModbusMasterGetDiscreteInputsData(int line, int device, ModbusRanges ranges, std::span<std::byte> validity,
                                      std::span<std::byte> bits) {
    return ModbusMasterGetRangesData(line, device, kReadDiscreteInputs, kCoilWidth, ranges, validity, bits);
}

int ModbusMasterSetHoldingRegs(int line, int device, ModbusRanges ranges) {
    return ModbusMasterSetRanges(line, device, kReadHoldingRegs, kRegisterWidth, ranges);
}

int ModbusMasterAddHoldingRegs(int line, int device, ModbusRanges ranges) {
    return ModbusMasterAddRanges(line, device, kReadHoldingRegs, kRegisterWidth, ranges);
}

int ModbusMasterDeleteHoldingRegs(int line, int device, ModbusRanges ranges) {
    return ModbusMasterDeleteRanges(line, device, kReadHoldingRegs, kRegisterWidth, ranges);
}

int ModbusMasterGetHoldingRegsData(int line, int device, ModbusRanges ranges, std::span<std::byte> validity,
                                   std::span<std::uint16_t> values) {
    return ModbusMasterGetRangesData(line, device, kReadHoldingRegs, kRegisterWidth, ranges, validity,
                                     std::as_writable_bytes(values));
}

int ModbusMasterSetInputRegs(int line, int device, ModbusRanges ranges) {
    return ModbusMasterSetRanges(line, device, kReadInputRegs, kRegisterWidth, ranges);
}

int ModbusMasterAddInputRegs(int line, int device, ModbusRanges ranges) {
    return ModbusMasterAddRanges(line, device, kReadInputRegs, kRegisterWidth, ranges);
}

int ModbusMasterDeleteInputRegs(int line, int device, ModbusRanges ranges) {
    return ModbusMasterDeleteRanges(line, device, kReadInputRegs, kRegisterWidth, ranges);
}

int ModbusMasterGetInputRegsData(int line, int device, ModbusRanges ranges, std::span<std::byte> validity,
                                 std::span<std::uint16_t> values) {
    return ModbusMasterGetRangesData(line, device, kReadInputRegs, kRegisterWidth, ranges, validity,
                                     std::as_writable_bytes(values));
}

int ModbusMasterSendQuery(int line, ByteView request, const RequestOutputs& outputs) {
    if (request.empty() || request.size() > kMaxMessageSize) return Fail(kEINVAL);
    return lines.With(line, [&](MasterLine& found) { return found.Requests().Submit(request, outputs); });
}

int ModbusMasterGetQueryState(int line, int id) {
    return lines.With(line, [&](MasterLine& found) { return found.Requests().IsQueued(id) ? 0 : 1; });
}

int ModbusMasterCancelQuery(int line, int id) {
    return lines.With(line, [&](MasterLine& found) { found.Requests().Cancel(id); });
}

int ModbusMasterReadCoils(int line, int unit, int start, int count, const RequestOutputs& outputs) {
    return SendFields(line, unit, kReadCoils, {start, count}, outputs);
}

int ModbusMasterReadDiscreteInputs(int line, int unit, int start, int count, const RequestOutputs& outputs) {
    return SendFields(line, unit, kReadDiscreteInputs, {start, count}, outputs);
}

int ModbusMasterReadHoldingRegs(int line, int unit, int start, int count, const RequestOutputs& outputs) {
    return SendFields(line, unit, kReadHoldingRegs, {start, count}, outputs);
}

int ModbusMasterReadInputRegs(int line, int unit, int start, int count, const RequestOutputs& outputs) {
    return SendFields(line, unit, kReadInputRegs, {start, count}, outputs);
}

int ModbusMasterWriteSingleCoil(int line, int unit, int address, int value, const RequestOutputs& outputs) {
    const bool on = static_cast<std::uint8_t>(value) != 0;
    return SendFields(line, unit, kWriteSingleCoil, {address, on ? kCoilOn : kCoilOff}, outputs);
}

int ModbusMasterWriteSingleReg(int line, int unit, int address, int value, const RequestOutputs& outputs) {
    return SendFields(line, unit, kWriteSingleReg, {address, value}, outputs);
}

int ModbusMasterReadExceptionStatus(int line, int unit, const RequestOutputs& outputs) {
    return SendFields(line, unit, kReadExceptionStatus, {}, outputs);
}

int ModbusMasterDiagnostics(int line, int unit, int subfunction, int data, const RequestOutputs& outputs) {
    return SendFields(line, unit, kDiagnostics, {subfunction, data}, outputs);
}

int ModbusMasterWriteMultipleCoils(int line, int unit, int start, int count, ByteView bits,
                                   const RequestOutputs& outputs) {
    const std::size_t size = PackedSize(static_cast<std::size_t>(count), kCoilWidth);
    if (count < 0 || size > bits.size()) return Fail(kEINVAL);
    return SendBuilt(line, outputs, [&] {
        return BuildCoilsRequest(unit, kWriteMultipleCoils, {start, count}, bits.first(size));
    });
}

int ModbusMasterWriteMultipleRegs(int line, int unit, int start, std::span<const std::uint16_t> values,
                                  const RequestOutputs& outputs) {
    const auto count = static_cast<int>(values.size());
    return SendBuilt(line, outputs, [&] {
        return BuildRegistersRequest(unit, kWriteMultipleRegs, {start, count}, values);
    });
}

int ModbusMasterMaskWriteReg(int line, int unit, int address, int andMask, int orMask, const RequestOutputs& outputs) {
    return SendFields(line, unit, kMaskWriteReg, {address, andMask, orMask}, outputs);
}

int ModbusMasterReadWriteMultipleRegs(int line, int unit, int readStart, int readCount, int writeStart,
                                      std::span<const std::uint16_t> values, const RequestOutputs& outputs) {
    const auto count = static_cast<int>(values.size());
    return SendBuilt(line, outputs, [&] {
        return BuildRegistersRequest(unit, kReadWriteMultipleRegs, {readStart, readCount, writeStart, count}, values);
    });
}

VELMORA_DEFINE_LOG_EXPORTS(ModbusMaster)

}  // namespace velmora
