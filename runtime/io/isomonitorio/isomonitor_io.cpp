#include "runtime/io/isomonitorio/isomonitor_io.h"

#include <array>

#include "platform/os/bytes.h"

namespace velmora::isomonitor {
namespace {

constexpr int kHwMonitor = 3300;
constexpr ChainLevel kMonitorLevel{.types = {kHwMonitor}};
constexpr ChainLevel kParameterLevel{
    .types = {3301, 3308}, .givesDirection = true, .numbers = {1, 8}, .numberName = "parameter number"};

// The line's own options and their defaults; the data silence comes from the monitor's row.
constexpr SerialLineOptions kLineDefaults{
    .baudRate = 9600, .dataBits = 8, .parity = 'N', .stopBits = 1, .firstByteTimeout = 500, .lastByteTimeout = 100};
constexpr int kLineSilence = 120000;
constexpr int kDataSilence = 30000;

struct Parameter {
    std::string_view name;
    std::int32_t IrdhLineData::*value;
};

// By number, from 1.
constexpr std::array<Parameter, 8> kParameters{{
    {"current value", &IrdhLineData::value},
    {"threshold1", &IrdhLineData::threshold1},
    {"threshold2", &IrdhLineData::threshold2},
    {"K1", &IrdhLineData::k1},
    {"K2", &IrdhLineData::k2},
    {"alarm1", &IrdhLineData::alarm1},
    {"alarm2", &IrdhLineData::alarm2},
    {"measurement", &IrdhLineData::measurement},
}};

const Parameter* ParameterOf(int number) {
    return number >= 1 && number <= std::ssize(kParameters) ? &kParameters[number - 1] : nullptr;
}

ChainMatcher Chains() {
    return {{.heedsDisabling = false}, {{kSerialPortLevel, kMonitorLevel, Maybe(kParameterLevel)}}};
}

IrdhLineOptions ReadOptions(const DeviceRecord& port, const DeviceRecord& monitor) {
    const DeviceOptions given{port};
    IrdhLineOptions options{.serial = ReadSerialOptions(given, kLineDefaults),
                            .inactivityTimeData = DeviceOptions{monitor}.Integer("InactivityTime", kDataSilence),
                            .inactivityTimeLine = given.Integer("InactivityTime", kLineSilence)};
    IrdhCheckLineOptions(port.sIndex, options);
    return options;
}

std::string_view OnOff(std::int32_t state) {
    return state != 0 ? "on" : "Off";
}

}  // namespace

IsomonitorIo::IsomonitorIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "ISOMONITOR"}} {}

MonitorAddress IsomonitorIo::Resolve(DeviceChain& chain) {
    if (!chain.Usable()) return {};
    const DeviceRecord& port = chain.Top();
    MonitorIoLine& line = Lines().AddLine(0, port.sIndex, [&] { return ReadOptions(port, chain[kMonitorLevel]); });
    const DeviceRecord* parameter = chain.Find(kParameterLevel);
    return {.line = &line, .parameter = parameter ? parameter->nIndex : 0};
}

void IsomonitorIo::Summarize() {
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "SHM update: input points %d, diagnostic %d, lines %d, devices %d\n", counts.inputs,
              counts.diagnostics, Lines().LineCount(), Lines().LineCount());
}

void IsomonitorIo::IoReadCycle() {
    for (MonitorIoLine& line : Lines()) Fetch(line);
    Links().Read(
        [](const Link& link) {
            const MonitorIoLine& line = *link.address.line;
            const Parameter* parameter = ParameterOf(link.address.parameter);
            if (!line.valid || !parameter) return Reading{0.0, PointStatus::IoError};
            return Reading{static_cast<double>(line.data.*parameter->value)};
        },
        [](const Link& link) { return link.address.line->valid; });
}

void IsomonitorIo::Fetch(MonitorIoLine& line) {
    IrdhLineData fresh{};
    const bool valid = line.up && IrdhGetLineData(line.handle, WritableBytesOf(fresh)) == 0 && fresh.online != 0;
    if (valid) line.data = fresh;
    if (valid == line.valid) return;
    line.valid = valid;
    LogPrintf(kLogInfo, "%s: ISOMONITOR data is %s\n", line.name, valid ? "valid" : "invalid");
}

void IsomonitorIo::Dump() {
    for (const MonitorIoLine& line : Lines()) DumpLine(line);
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "Points %d: input %d, disgnostic %d\n", static_cast<int>(Links().All().size()),
              counts.inputs, counts.diagnostics);
    for (const Link& link : Links().All()) {
        if (!link.Enabled()) {
            link.DumpDisabled();
        } else if (link.direction == IoType::Diagnostic) {
            LogPrintf(kLogRuntime, "  Point %d: diagnostic, line %s, ISOMONITOR, value %g\n", link.pointNo,
                      link.address.line->name, link.LastValue());
        } else {
            LogPrintf(kLogRuntime, "  Point %d: %s, %s\n", link.pointNo, link.DirectionName(), Describe(link));
        }
    }
}

void IsomonitorIo::DumpLine(const Line& line) const {
    const SerialLineOptions& serial = line.options.serial;
    LogPrintf(kLogRuntime, "Line %s: type %s, devices 1, state %s\n", line.name, "SERIAL", line.StateText());
    LogPrintf(kLogRuntime, "  Options: %s, FBT=%d, LBT=%d\n", SerialFormatText(serial), serial.firstByteTimeout,
              serial.lastByteTimeout);
    LogPrintf(kLogRuntime, "  InactivityTimeData %d, InactivityTimeLine %d\n", line.options.inactivityTimeData,
              line.options.inactivityTimeLine);
    const IrdhLineData& data = line.data;  // packed: its fields go out by value
    LogPrintf(kLogRuntime, "  Device 1: state %s\n", line.valid ? "ONLINE" : "OFFLINE");
    LogPrintf(kLogRuntime, "    Current value %d kOm\n", +data.value);
    LogPrintf(kLogRuntime, "    Threshold1    %d kOm\n", +data.threshold1);
    LogPrintf(kLogRuntime, "    Threshold2    %d kOm\n", +data.threshold2);
    LogPrintf(kLogRuntime, "    K1            %s\n", OnOff(data.k1));
    LogPrintf(kLogRuntime, "    K2            %s\n", OnOff(data.k2));
    LogPrintf(kLogRuntime, "    Alarm1        %s\n", OnOff(data.alarm1));
    LogPrintf(kLogRuntime, "    Alarm2        %s\n", OnOff(data.alarm2));
    LogPrintf(kLogRuntime, "    Measurement   0x%02X\n", +data.measurement);
}

std::string IsomonitorIo::Describe(const Link& link) const {
    const Parameter* parameter = ParameterOf(link.address.parameter);
    return StrPrintf("line %s, paramNo %d (%s), value %g", link.address.line->name, link.address.parameter,
                     parameter ? parameter->name : "unknow", link.LastValue());
}

}  // namespace velmora::isomonitor
