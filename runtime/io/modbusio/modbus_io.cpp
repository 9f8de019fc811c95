#include "runtime/io/modbusio/modbus_io.h"

namespace velmora::modbus {
namespace {

constexpr ChainLevel kGateway{.types = {19}};
constexpr ChainLevel kScanGroup{.types = {kHwGroup}};
constexpr ChainLevel kBit{.types = {kHwBit}};

constexpr RegisterRules kRegisterRules{.writeDirection = IoType::Output, .bitsPhrase = "a bits"};

ChainMatcher Chains() {
    return {kIoChains,
            {{kSerialPortLevel, kUnitLevel},
             {kSerialPortLevel, kUnitLevel, Maybe(kScanGroup), kRegisterLevel, Maybe(kBit)},
             {kNetworkLevel, Maybe(kGateway), kUnitLevel},
             {kNetworkLevel, Maybe(kGateway), kUnitLevel, Maybe(kScanGroup), kRegisterLevel, Maybe(kBit)},
             {kNetworkLevel, kGateway}}};
}

const DeviceRecord& LineRowOf(const DeviceChain& chain) {
    if (const DeviceRecord* port = chain.Find(kSerialPortLevel)) return *port;
    if (const DeviceRecord* gateway = chain.Find(kGateway)) return *gateway;
    return chain[kUnitLevel];
}

ModbusLineOptions ReadTcpOptions(DeviceOptions options) {
    return {.serial = {.retryCount = options.Integer("RetryCount"), .scanDelay = options.Integer("ScanDelay")},
            .port = options.Integer("Port"),
            .connectTimeout = options.Integer("ConnectTimeout"),
            .writeTimeout = options.Integer("WriteTimeout"),
            .readTimeout = options.Integer("ReadTimeout")};
}

ModbusLineOptions ReadLineOptions(const DeviceRecord& row, ModbusLineType type) {
    const DeviceOptions given{row};
    ModbusLineOptions options =
        type == ModbusLineType::Tcp ? ReadTcpOptions(given) : ModbusLineOptions{ReadSerialOptions(given)};
    ModbusMasterCheckLineOptions(row.sIndex, type, options);
    return options;
}

}  // namespace

ModbusIo::ModbusIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "MODBUSMASTER", .outputs = true}} {}

RemoteAddress ModbusIo::Resolve(DeviceChain& chain) {
    if (!chain.Find(kUnitLevel)) {
        return {.line = chain.Usable() ? &AddLine(chain[kGateway], ModbusLineType::Tcp) : nullptr};
    }
    const DeviceRecord& unitRecord = chain[kUnitLevel];
    const UnitRow& row =
        unitRows_.Of(unitRecord, [&](const DeviceRecord&) { return UnitRow::Read(chain, chain.Find(kGateway)); });
    CheckUnitAddress(chain, row.address);

    RegisterAddress value;
    if (chain.Find(kRegisterLevel)) {
        chain.MarkAsValue();
        value = ParseRegister(chain, chain.Find(kBit), row, kRegisterRules);
    }
    if (!chain.Usable()) return {};

    Line& line = AddLine(LineRowOf(chain), row.lineType);
    ModbusIoDevice& unit = Lines().AddDevice(
        line, {row.address}, [&](ModbusIoDevice& added) { added.Configure(DeviceOptions{unitRecord}); });
    if (const IoType direction = chain.Direction(); direction == IoType::Input || direction == IoType::Output) {
        unit.Registers(direction, value.table)
            .IoAddRegister(value, ScanRateOf(chain), row.layout, row.address, line.name);
    }
    return {.line = &line, .unit = &unit, .value = value};
}

ModbusIo::Line& ModbusIo::AddLine(const DeviceRecord& row, ModbusLineType type) {
    return Lines().AddLine(type, row.sIndex, [&] { return ReadLineOptions(row, type); });
}

int ModbusIo::ScanRateOf(const DeviceChain& chain) {
    const DeviceRecord* group = chain.Find(kScanGroup);
    if (!group) return RegisterTable::kDefaultScanRate;
    return scanRates_.Of(*group, [](const DeviceRecord& row) {
        return DeviceOptions{row}.Integer("ScanRate", RegisterTable::kDefaultScanRate);
    });
}

void ModbusIo::AfterResolving() {
    unitRows_.Clear();
    scanRates_.Clear();
    Lines().ForEachDevice([](const Line&, ModbusIoDevice& unit) { unit.IoBuildRanges(); });
}

void ModbusIo::Bind(Link& link) {
    if (link.direction == IoType::Diagnostic) return;
    auto& [line, unit, value, place] = link.address;
    place = unit->Registers(link.direction, value.table).Locate(value, unit->Layout(), link);
}

void ModbusIo::AfterRebuild() {
    Links().TakeAllOutputs([](const Link& link, double raw) {
        link.address.unit->IoPutOutputValue(link.address.value, link.address.place, raw, ModbusIoDevice::Put::Quietly);
    });
}

void ModbusIo::IoReadCycle() {
    Lines().ForEachDevice([this](const Line& line, ModbusIoDevice& unit) { Poll(line, unit); });
    Links().Read(
        [](const Link& link) { return link.address.unit->IoDecodeInput(link.address.value, link.address.place); },
        [](const Link& link) {
            return link.address.unit ? link.address.unit->validity.Valid() : link.address.line->up;
        });
}

void ModbusIo::Poll(const Line& line, ModbusIoDevice& unit) {
    if (line.type != ModbusLineType::Tcp && unit.address == kBroadcastUnit) {
        Lines().IoSetDeviceValidity(line, unit, line.up);  // Nobody answers there, so the port's state has to do.
        return;
    }
    const bool answers = PollingDriver::Answers(line, unit);
    if (Lines().IoSetDeviceValidity(line, unit, answers) == Validity::Gained) unit.ForceOutputs();
    if (answers) unit.FetchInputs(line.handle);
}

void ModbusIo::IoWriteCycle() {
    const auto put = [](const Link& link, double raw) {
        link.address.unit->IoPutOutputValue(link.address.value, link.address.place, raw,
                                            ModbusIoDevice::Put::ToBeWritten);
    };
    Links().TakeOutputs([](const Link& link) { return link.address.unit->WritesAll(); }, put);
    Lines().ForEachDevice([](const Line& line, ModbusIoDevice& unit) { unit.SendOutputs(line.handle); });
    Links().MarkFailedOutputs(
        [](const Link& link) { return link.address.unit->WriteFailed(link.address.value, link.address.place); });
    Lines().ForEachDevice([](const Line&, ModbusIoDevice& unit) { unit.EndOutputTurn(); });
}

void ModbusIo::DumpLine(const Line& line) const {
    const bool tcp = line.type == ModbusLineType::Tcp;
    const ModbusLineOptions& options = line.options;
    LogPrintf(kLogRuntime, "Line %s: type %s, devices %d, state %s\n", line.name, tcp ? "TCP" : "SERIAL",
              line.devices.size(), line.StateText());
    if (tcp) {
        LogPrintf(kLogRuntime, "  Options: Port=%d, CTM=%d, WTM=%d, RTM=%d\n", options.port, options.connectTimeout,
                  options.writeTimeout, options.readTimeout);
    } else {
        DumpPortOptions(options.serial);
    }
    DumpPollOptions(options.serial);
    for (const ModbusIoDevice& unit : line.devices) unit.Dump();
}

std::string ModbusIo::Describe(const Link& link) const {
    const auto& [line, unit, value, place] = link.address;
    if (!unit) return StrPrintf("gateway %s, value %g", line->name, link.LastValue());

    std::string text = StrPrintf("line %s, device %d, ", line->name, unit->address);
    if (link.direction != IoType::Diagnostic) {
        text += StrPrintf("reg %s, data offset %d, ", unit->Layout().Name(value), place.offset);
    }
    return text + StrPrintf("value %g", link.LastValue());
}

}  // namespace velmora::modbus
