#include "runtime/io/alarmcidio/alarmcid_io.h"

#include <array>

namespace velmora::alarmcid {
namespace {

constexpr int kHwPanel = 2911;
constexpr int kHwPartition = 2902;
constexpr int kHwZone = 2903;
constexpr int kHwEvent = 2904;
constexpr int kAlarmType = 4;  // the message type of a new alarm; others restore

constexpr ChainLevel kPanelLevel{.types = {kHwPanel}};
constexpr ChainLevel kPartitionLevel{.types = {kHwPartition}, .numbers = {0, 99}, .numberName = "group number"};
constexpr ChainLevel kZoneLevel{.types = {kHwZone}, .numbers = {0, 999}, .numberName = "zone/user number"};
constexpr ChainLevel kEventLevel{
    .types = {kHwEvent}, .givesDirection = true, .numbers = {0, 999}, .numberName = "event code"};

ChainMatcher Chains() {
    return {
        kIoChains,
        {{kSerialPortLevel, kPanelLevel}, {kSerialPortLevel, kPanelLevel, kPartitionLevel, kZoneLevel, kEventLevel}}};
}

int ZoneKey(int group, int zone) {
    constexpr int kZones = 1000;
    return group * kZones + zone;
}

SerialLineOptions ReadOptions(const DeviceRecord& port) {
    SerialLineOptions options = ReadSerialOptions(DeviceOptions{port});
    AlarmcidCheckLineOptions(0, 1, options);
    return options;
}

}  // namespace

AlarmcidIo::AlarmcidIo(const TaskFrame& frame) : LineTask{frame, Chains(), {.family = "AlarmCID"}} {}

PanelAddress AlarmcidIo::Resolve(DeviceChain& chain) {
    if (!chain.Usable()) return {};
    PanelLine& line = Lines().AddLine(1, chain.Top().sIndex, [&] { return ReadOptions(chain.Top()); });
    if (!std::exchange(line.configured, true)) line.validity.Configure(DeviceOptions{chain[kPanelLevel]});
    const DeviceRecord* event = chain.Find(kEventLevel);
    if (event == nullptr) return {.line = &line};
    return {.line = &line,
            .event = true,
            .group = chain[kPartitionLevel].nIndex,
            .zone = chain[kZoneLevel].nIndex,
            .code = event->nIndex};
}

void AlarmcidIo::AfterResolving() {
    carried_.clear();
    for (const Link& link : Links().All()) {
        const PanelAddress& address = link.address;
        if (!link.Enabled() || !address.event || link.direction != IoType::Input) continue;
        carried_[{address.line->name, address.group, address.zone, address.code}] = {
            address.value, !link.status.Has(PointStatus::IoError)};
    }
}

void AlarmcidIo::Bind(Link& link) {
    PanelAddress& address = link.address;
    if (link.direction != IoType::Input) return;
    double raw = 0;
    ShmGetPointIOValue(*link.runtime, link.io, raw);
    address.value = raw;
    link.status.Set(PointStatus::IoError);  // until its first event
    // Only a link of the same line, partition, zone and code: another panel's events are not this one's.
    const auto old = carried_.find({address.line->name, address.group, address.zone, address.code});
    if (old == carried_.end()) return;
    address.value = old->second.value;
    if (old->second.received) link.status.Clear(PointStatus::IoError);
}

void AlarmcidIo::AfterRebuild() {
    carried_.clear();
    for (Link& link : Links().All()) {
        if (link.Enabled() && link.direction == IoType::Input) {
            link.address.line->byZone.emplace(ZoneKey(link.address.group, link.address.zone), &link);
        }
    }
}

void AlarmcidIo::Summarize() {
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "SHM update: input points %d, diagnostic %d, lines %d, devices %d\n", counts.inputs,
              counts.diagnostics, Lines().LineCount(), Lines().LineCount());
}

void AlarmcidIo::IoReadCycle() {
    for (PanelLine& line : Lines()) Take(line);
    Links().Read([](const Link& link) { return Reading::Of(link.address.value, link.address.line->validity.Valid()); },
                 [](const Link& link) { return link.address.line->validity.Valid(); });
}

void AlarmcidIo::Take(PanelLine& line) {
    std::array<std::int32_t, kAlarmcidEventBuffer> events{};
    const int taken = line.up ? AlarmcidGetLineData(line.handle, events) : -1;
    line.validity.Take(taken >= 0, {line.name, "Device"});
    for (int i = 0; i < taken; ++i) {
        std::int32_t type = 0, code = 0, group = 0, zone = 0;
        AlarmcidDecodeMsg(events[i], type, code, group, zone);
        const auto [first, last] = line.byZone.equal_range(ZoneKey(group, zone));
        for (auto found = first; found != last; ++found) {
            Link& link = *found->second;
            PanelAddress& address = link.address;
            if (address.code != 0 && address.code != code) continue;
            address.value = address.code != 0 ? (type == kAlarmType ? 1 : 0) : type * 1000 + code;
            link.status.Clear(PointStatus::IoError);
        }
    }
}

void AlarmcidIo::Dump() {
    for (const PanelLine& line : Lines()) DumpLine(line);
    const LinkCounts& counts = Links().Counts();
    LogPrintf(kLogRuntime, "Points: input %d, output %d, disgnostic %d\n", counts.inputs, 0, counts.diagnostics);
    for (const Link& link : Links().All()) {
        if (!link.Enabled()) {
            link.DumpDisabled();
        } else if (link.direction == IoType::Diagnostic) {
            LogPrintf(kLogRuntime, "  Point %d: diagnostic, line %s, value %g\n", link.pointNo, link.address.line->name,
                      link.LastValue());
        } else {
            LogPrintf(kLogRuntime, "  Point %d: %s, %s\n", link.pointNo, link.DirectionName(), Describe(link));
        }
    }
}

void AlarmcidIo::DumpLine(const Line& line) const {
    const SerialLineOptions& options = line.options;
    LogPrintf(kLogRuntime, "Line %s: state %s\n", line.name, line.StateText());
    LogPrintf(kLogRuntime, "  Options: %s, FBT=%d, LBT=%d\n", SerialFormatText(options), options.firstByteTimeout,
              options.lastByteTimeout);
    LogPrintf(kLogRuntime, "  Device 1: type %s, state %s\n", "RS-202TD", line.validity.StateText());
    LogPrintf(kLogRuntime, "    Options: OfflineFilter=%d\n", line.validity.Tolerance());
}

std::string AlarmcidIo::Describe(const Link& link) const {
    const PanelAddress& address = link.address;
    return StrPrintf("line %s, zone %d, group %d, code %d, value %g", address.line->name, address.zone, address.group,
                     address.code, link.LastValue());
}

}  // namespace velmora::alarmcid
