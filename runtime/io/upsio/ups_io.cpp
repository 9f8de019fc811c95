#include "runtime/io/upsio/ups_io.h"

#include <chrono>
#include <cstring>

#include "platform/os/bytes.h"
#include "platform/os/numbers.h"

namespace velmora::ups {
namespace {

using Q = UpsQuality;
using S = UpsStatus;

constexpr int kHwUps = 16;
constexpr ChainLevel kUpsLevel{.types = {kHwUps}};
constexpr ChainLevel kParameterLevel{
    .types = {kHwParameter}, .givesDirection = true, .numbers = {0, 29}, .numberName = "param number"};

constexpr int kFirstCommand = 21;
constexpr int kLastCommand = 29;
constexpr S kAlarm = static_cast<S>(0x200);  // set by this task, not the driver
constexpr std::string_view kReadCommunity = "tamrik";
constexpr std::string_view kWriteCommunity = "solvenx";

// What an input parameter reads, and whether it may be used.
struct Parameter {
    int number;
    FlagSet<Q> validWith;  // none: always
    float ApcLineData::*value = nullptr;
    FlagSet<S> bit = {};  // a status bit read as 0 or 1
};

constexpr Parameter kParameters[] = {
    {3, Q::InputVoltage, &ApcLineData::inputVoltage},
    {4, Q::OutputVoltage, &ApcLineData::outputVoltage},
    {5, Q::Load, &ApcLineData::loadPercent},
    {6, Q::BatteryCapacity, &ApcLineData::batteryPercent},
    {7, Q::Runtime, &ApcLineData::runtimeMinutes},
    {8, Q::FilteredRuntime, &ApcLineData::filteredRuntimeMinutes},
    {10, Q::Status, nullptr, S::OnBattery},
    {11, Q::BatteryFailure | Q::Overload, nullptr, kAlarm},
    {12, Q::BatteryFailure, nullptr, S::BatteryFailure},
    {13, Q::Overload, nullptr, S::Overload},
    {14, Q::Temperature, &ApcLineData::temperature},
    {15, Q::Frequency, &ApcLineData::frequency},
    {16, Q::BatteryVoltage, &ApcLineData::batteryVoltage},
};

ChainMatcher Chains() {
    return {
        kIoChains,
        {{kSerialPortLevel, kUpsLevel, Maybe(kParameterLevel)}, {kNetworkLevel, kUpsLevel, Maybe(kParameterLevel)}}};
}

void CopyCommunity(char (&field)[16], const std::string& text) {
    std::strncpy(field, text.c_str(), sizeof field - 1);
}

ApcLineOptions ReadOptions(ApcLineType type, const DeviceRecord& lineRow) {
    const DeviceOptions given{lineRow};
    ApcLineOptions options;
    if (type == ApcLineType::Serial) {
        options.serial = ReadSerialOptions(given);
    } else {
        // Zeros stay for the driver to fill.
        options.serial = {.retryCount = given.Integer("RetryCount"), .scanDelay = given.Integer("ScanDelay")};
        options.port = given.Integer("Port");
        options.writeTimeout = given.Integer("WriteTimeout");
        options.readTimeout = given.Integer("ReadTimeout");
        CopyCommunity(options.readComunity, given.Text("ReadComunity", kReadCommunity));
        CopyCommunity(options.writeComunity, given.Text("WriteComunity", kWriteCommunity));
    }
    ApcCheckLineOptions(lineRow.sIndex, type, options);
    return options;
}

std::optional<double> StateValue(const ApcLineData& data) {
    if (data.status.Has(S::NoComm)) return 0;
    if (!data.quality.Has(Q::Status)) return std::nullopt;
    if (data.status.Has(S::Online)) return 1;
    return data.status.Has(S::OnBattery) ? 2 : 3;
}

Reading ReadParameter(const ApcLineData& data, int number) {
    if (number == 1) {
        const std::optional<double> state = StateValue(data);
        return state ? Reading{*state} : Reading::Failed();
    }
    if (number == 2) return {data.status.Bits()};
    if (number == 9) return {data.status.Has(S::NoComm) ? 0.0 : 1.0};
    for (const Parameter& parameter : kParameters) {
        if (parameter.number != number) continue;
        if (!data.quality.HasAny(parameter.validWith)) return Reading::Failed();
        if (parameter.value != nullptr) return {data.*parameter.value};
        return {data.status.HasAny(parameter.bit) ? 1.0 : 0.0};
    }
    return Reading::Failed();
}

std::int64_t NowInSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string_view StateName(FlagSet<S> status) {
    if (status.Has(S::NoComm)) return "NOCOMM ";
    if (status.Has(S::OnBattery)) return "ONBATT ";
    if (status.Has(S::Online)) return "ONLINE ";
    return status.Has(S::Off) ? "OFF " : "UNKNOWN ";
}

}  // namespace

UpsIo::UpsIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "UPS", .outputs = true}} {}

UpsIo::~UpsIo() {
    Publish(nullptr);
}

UpsAddress UpsIo::Resolve(DeviceChain& chain) {
    if (!chain.Usable()) return {};
    const bool serial = chain.Find(kSerialPortLevel) != nullptr;
    const ApcLineType type = serial ? ApcLineType::Serial : ApcLineType::Snmp;
    const DeviceRecord& upsRow = chain[kUpsLevel];
    const DeviceRecord& lineRow = serial ? chain.Top() : upsRow;
    UpsLine& line = Lines().AddLine(type, lineRow.sIndex, [&] { return ReadOptions(type, lineRow); });
    if (!std::exchange(line.configured, true)) {
        const DeviceOptions options{upsRow};
        line.validity.Configure(options);
        line.supplies = options.Flag("SupplyUps");
    }
    const DeviceRecord* parameter = chain.Find(kParameterLevel);
    return {.line = &line, .parameter = parameter ? parameter->nIndex : -1};
}

void UpsIo::Summarize() {
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, diagnostic %d, lines %d, devices %d\n",
              counts.inputs, counts.outputs, counts.diagnostics, Lines().LineCount(), Lines().LineCount());
}

void UpsIo::IoReadCycle() {
    for (UpsLine& line : Lines()) Fetch(line);
    const std::int64_t second = NowInSeconds();
    const UpsLine* supply = nullptr;
    for (UpsLine& line : Lines()) {
        Derive(line, second);
        if (line.supplies) supply = &line;
    }
    Publish(supply);
    Links().Read([](const Link& link) { return ReadParameter(link.address.line->data, link.address.parameter); },
                 [](const Link& link) {
                     const UpsLine& line = *link.address.line;
                     return link.direction == IoType::Diagnostic ? !line.data.status.Has(S::NoComm)
                                                                 : line.validity.Valid();
                 });
}

void UpsIo::Fetch(UpsLine& line) {
    ApcLineData fresh;
    const bool delivered = line.up && ApcGetLineData(line.handle, WritableBytesOf(fresh)) > 0;
    if (delivered) line.data = fresh;
    const Validity validity = line.validity.Take(delivered, {line.name, "UPS"});
    if (validity == Validity::Lost) line.data.status.Set(S::NoComm);
}

void UpsIo::Derive(UpsLine& line, std::int64_t second) {
    ApcLineData& data = line.data;
    if (data.status.Has(S::NoComm)) {
        line.filterRunning = false;
        data.quality = Q::Delivered;
    } else {
        data.status.Clear(kAlarm);
    }
    if (line.filterRunning && data.quality.Has(Q::Runtime)) {
        data.filteredRuntimeMinutes = line.filter.Feed(data.runtimeMinutes, second);
        data.quality.Set(Q::FilteredRuntime);
    } else {
        line.filter = {};
        data.quality.Clear(Q::FilteredRuntime);
        line.filterRunning = true;
    }
    const bool batteryFailed = data.status.Has(S::BatteryFailure) && data.quality.Has(Q::BatteryFailure);
    const bool overloaded = data.status.Has(S::Overload) && data.quality.Has(Q::Overload);
    if (batteryFailed || overloaded) data.status.Set(kAlarm);
}

void UpsIo::Publish(const UpsLine* supply) {
    NodeDiagnostic* diagnostic = Frame().Tables().diagnostic;
    if (diagnostic == nullptr) return;
    diagnostic->ups = supply ? supply->data : UpsDiagnostic{.status = S::NoComm};
}

void UpsIo::IoWriteCycle() {
    Links().TakeOutputs([](const Link&) { return false; },
                        [](Link& link, double raw) {
                            const auto& [line, parameter, failed] = link.address;
                            int result = -1;
                            const bool command = parameter >= kFirstCommand && parameter <= kLastCommand;
                            const int sent = command ? ApcControl(line->handle, parameter - kFirstCommand,
                                                                  TruncateClamped<int>(raw), &result, nullptr)
                                                     : -1;
                            link.address.commandFailed = !line->validity.Valid() || sent == -1 || result != 0;
                        });
    // A command that was not taken shows until a later one is, as it is sent only when its value changes.
    Links().MarkFailedOutputs([](const Link& link) { return link.address.commandFailed; });
}

void UpsIo::Dump() {
    for (const UpsLine& line : Lines()) DumpLine(line);
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "Points: input %d, disgnostic %d\n", counts.inputs, counts.diagnostics);
    for (const Link& link : Links().All()) {
        if (!link.Enabled()) {
            link.DumpDisabled();
        } else if (link.direction == IoType::Diagnostic) {
            LogPrintf(kLogRuntime, "  Point %d: disagnostic, line %s, value %g\n", link.pointNo,
                      link.address.line->name, link.LastValue());
        } else {
            LogPrintf(kLogRuntime, "  Point %d: %s, %s\n", link.pointNo, link.DirectionName(), Describe(link));
        }
    }
}

void UpsIo::DumpLine(const Line& line) const {
    const ApcLineOptions& options = line.options;
    const bool serial = line.type == ApcLineType::Serial;
    LogPrintf(kLogRuntime, "Line %s: type %s, devices 1, state %s\n", line.name, serial ? "SERIAL" : "SNMP",
              line.StateText());
    if (serial) {
        LogPrintf(kLogRuntime, "  Options: %s, FBT=%d, LBT=%d\n", SerialFormatText(options.serial),
                  options.serial.firstByteTimeout, options.serial.lastByteTimeout);
    } else {
        LogPrintf(kLogRuntime, "  Options: Port=%d, WTM=%d, RTM=%d\n", options.port, options.writeTimeout,
                  options.readTimeout);
        LogPrintf(kLogRuntime, "  Options: ReadComunity=%s, WriteComunity=%s\n", "***", "***");
    }
    DumpPollOptions(options.serial);
    const ApcLineData& data = line.data;
    LogPrintf(kLogRuntime, "  Device 1: state %s\n", data.status.Has(S::NoComm) ? "OFFLINE" : "ONLINE");
    LogPrintf(kLogRuntime, "    Options: OfflineFilter=%d\n", line.validity.Tolerance());
    LogPrintf(kLogRuntime, "    Data: quality 0x%04X\n", data.quality.Bits());
    const auto flag = [&](S bit, std::string_view name) { return data.status.Has(bit) ? name : ""; };
    LogPrintf(kLogRuntime, "      status  0x%04X\t%s%s%s%s%s%s\n", data.status.Bits(), StateName(data.status),
              flag(S::BatteryFailure, "BATT_FAIL "), flag(S::Overload, "OVERLOAD "), flag(S::Calibrate, "CALIBRATE "),
              flag(S::Trim, "TRIM "), flag(S::Boost, "BOOST "));
    const auto quality = [&](Q bit) { return data.quality.Has(bit) ? "GOOD" : "BAD"; };
    LogPrintf(kLogRuntime, "      vin     %g\tV\t%s\n", data.inputVoltage, quality(Q::InputVoltage));
    LogPrintf(kLogRuntime, "      vout    %g\tV\t%s\n", data.outputVoltage, quality(Q::OutputVoltage));
    LogPrintf(kLogRuntime, "      load    %g\t%%\t%s\n", data.loadPercent, quality(Q::Load));
    LogPrintf(kLogRuntime, "      batt    %g\t%%\t%s\n", data.batteryPercent, quality(Q::BatteryCapacity));
    LogPrintf(kLogRuntime, "      rt      %g\tmin\t%s\n", data.runtimeMinutes, quality(Q::Runtime));
    LogPrintf(kLogRuntime, "      rtf     %g\tmin\t%s\n", data.filteredRuntimeMinutes, quality(Q::FilteredRuntime));
    LogPrintf(kLogRuntime, "      temp    %g\tC\t%s\n", data.temperature, quality(Q::Temperature));
    LogPrintf(kLogRuntime, "      freq    %g\tHz\t%s\n", data.frequency, quality(Q::Frequency));
    LogPrintf(kLogRuntime, "      vbat    %g\tV\t%s\n", data.batteryVoltage, quality(Q::BatteryVoltage));
}

std::string UpsIo::Describe(const Link& link) const {
    return StrPrintf("line %s, param %d, value %g", link.address.line->name, link.address.parameter, link.LastValue());
}

}  // namespace velmora::ups
