#include "runtime/io/optilogicio/optilogic_io.h"

#include "runtime/io/modbus/register_address.h"

namespace velmora::optilogic {
namespace {

constexpr int kHwBus = 3100;  // A module's type is this plus its model's code.

constexpr ChainLevel kBus{.types = {kHwBus}};
constexpr ChainLevel kModule{.types = {kHwBus + 1, kHwBus + kModelCount}};
constexpr ChainLevel kGroup{.types = {kHwGroup}};
constexpr ChainLevel kChannel{.types = {3151, 3162}, .givesDirection = true};
constexpr ChainLevel kFunction{.types = {kHwParameter}};

constexpr SerialLineOptions kPortDefaults{
    .firstByteTimeout = -3, .lastByteTimeout = 1, .retryCount = 250, .scanDelay = 3};
constexpr int kBusBaudRate = 1'000'000;
constexpr int kConnectTimeoutMs = 10'000;
constexpr int kTransferTimeoutMs = 1'000;

ChainMatcher Chains() {
    return {kIoChains,
            {{kSerialPortLevel, kModule},
             {kSerialPortLevel, kModule, kChannel, Maybe(kFunction)},
             {kBus, kModule},
             {kBus, kModule, Maybe(kGroup), kChannel, Maybe(kFunction)}}};
}

ModbusLineOptions ReadLineOptions(const DeviceRecord& row, std::string_view name, ModbusLineType type) {
    const DeviceOptions given{row};
    SerialLineOptions defaults = kPortDefaults;
    if (row.hwType == kHwBus) defaults.baudRate = kBusBaudRate;
    ModbusLineOptions options{.serial = ReadSerialOptions(given, defaults),
                              .port = given.Integer("TcpPort", modbus::kDefaultPort),
                              .connectTimeout = kConnectTimeoutMs,
                              .writeTimeout = kTransferTimeoutMs,
                              .readTimeout = kTransferTimeoutMs};
    // A bus behind the gateway still shows its serial settings in the dump.
    FillPortDefaults(options.serial, {.baudRate = defaults.baudRate, .dataBits = 8, .parity = 'N'});
    ModbusMasterCheckLineOptions(name, type, options);
    return options;
}

Channel ReadChannel(DeviceChain& chain, const Model& model) {
    const DeviceRecord& row = chain[kChannel];
    const std::optional<Mode> mode = ModeOfHardwareType(row.hwType);
    if (!mode) {
        chain.Refuse("%d - invalid channel type", int{row.hwType});
        return {};
    }
    // A channel of a bank that the model lacks is accepted, and shows an I/O error like one in the wrong mode.
    const int room = model.map.Of(BankOf(*mode)).room;
    chain.Require(row.nIndex, {1, room > 0 ? room : std::numeric_limits<int>::max()}, "channel number");
    const DeviceRecord* function = chain.Find(kFunction);
    return {*mode, row.nIndex, function ? function->nIndex : kMainValue};
}

}  // namespace

OptilogicIo::OptilogicIo(const TaskFrame& frame)
    : LineTask{frame, Chains(), {.family = "MODBUSMASTER", .outputs = true}} {}

ChannelAddress OptilogicIo::Resolve(DeviceChain& chain) {
    const DeviceRecord& moduleRow = chain[kModule];
    const Model& model = ModelOf(moduleRow.hwType - kHwBus);
    const DeviceRecord* channelRow = chain.Find(kChannel);
    const Channel channel = channelRow ? ReadChannel(chain, model) : Channel{};
    modbus::CheckUnitAddress(chain, moduleRow.nIndex);
    if (!chain.Usable()) return {};

    Line& line = AddLine(chain);
    OptModule& module = Lines().AddDevice(line, {moduleRow.nIndex},
                                          [&](OptModule& added) { added.Configure(model, DeviceOptions{moduleRow}); });
    if (channelRow) {
        chain.MarkAsValue();
        module.ConfigureChannel(channel, DeviceOptions{*channelRow});
    }
    return {.line = &line, .module = &module, .channel = channel};
}

OptilogicIo::Line& OptilogicIo::AddLine(const DeviceChain& chain) {
    const DeviceRecord& row = chain.Top();
    ModbusLineType type = ModbusLineType::Rtu;
    std::string name = row.sIndex.Str();
    if (chain.Find(kBus) && DeviceOptions{row}.Flag("ModbusGateway")) {
        type = ModbusLineType::Tcp;
        name = "127.0.0.1";
    } else if (chain.Find(kBus)) {
        name = StrPrintf("/dev/ttyS%d", int{row.nIndex});
    }
    return Lines().AddLine(type, name, [&] { return ReadLineOptions(row, name, type); });
}

void OptilogicIo::AfterRebuild() {
    Links().TakeAllOutputs(PutOutput);
}

void OptilogicIo::IoReadCycle() {
    Lines().ForEachDevice([this](const Line& line, OptModule& module) {
        module.Note(Lines().IoSetDeviceValidity(line, module,
                                                BusDriver::Answers(line, module) && module.OptReadModule(line.handle)));
    });
    const auto isHealthy = [](const Link& link) {
        const OptModule& module = *link.address.module;
        return module.validity.Valid() &&
               (link.direction == IoType::Diagnostic || module.IsInMode(link.address.channel));
    };
    Links().Read([](const Link& link) { return link.address.module->OptDecodeInput(link.address.channel); }, isHealthy);
}

void OptilogicIo::IoWriteCycle() {
    Links().TakeOutputs([](const Link& link) { return link.address.owed || link.address.module->WritesAll(); },
                        PutOutput);
    Lines().ForEachDevice([](const Line& line, OptModule& module) { module.OptWriteModule(line.handle); });
    Links().MarkFailedOutputs([](const Link& link) {
        const OptModule& module = *link.address.module;
        return link.address.owed || module.OutputsFailed() || !module.ReportsValidData();
    });
}

void OptilogicIo::PutOutput(Link& link, double raw) {
    auto& [line, module, channel, owed] = link.address;
    owed = !module->IsInMode(channel);
    if (!owed) module->OptPutOutputValue(channel, raw);
}

void OptilogicIo::DumpLine(const Line& line) const {
    LogPrintf(kLogRuntime, "Line %s: devices %d, state %s\n", line.name, line.devices.size(), line.StateText());
    DumpPortOptions(line.options.serial);
    DumpPollOptions(line.options.serial);
    for (const OptModule& module : line.devices) module.Dump();
}

std::string OptilogicIo::Describe(const Link& link) const {
    const auto& [line, module, channel, owed] = link.address;
    std::string text = StrPrintf("line %s, device %d, ", line->name, module->address);
    if (link.direction != IoType::Diagnostic) {
        text += StrPrintf("channel %d, type %s, mode %d, ", channel.number, channel.FunctionName(), channel.mode);
    }
    return text + StrPrintf("value %g", link.LastValue());
}

}  // namespace velmora::optilogic
