#include "runtime/io/diagio/diag_io.h"

#include "drivers/field/diag/diag.h"
#include "runtime/io/frame/device_options.h"

namespace velmora::diag {
namespace {

using F = DiagEntryFlags;
using H = HardwareErrors;

constexpr int kHwRoot = 4;
constexpr int kNoEntry = -1;
constexpr int kLastEntry = 3;
constexpr ChainLevel kRootLevel{.types = {kHwRoot}};
constexpr int kGroupTypes[] = {220, 221, 222, 223, 224, 225, 226, 227, 230};
constexpr ChainLevel kGroupLevel{.types = {220, 227}, .otherTypes = kGroupTypes};
constexpr ChainLevel kParameterLevel{.types = {kHwParameter}};
// The point's own kind decides: the parameter row's IO_TYPE plays no part, and output points are not ours.
constexpr LinkRules kLinkRules{.family = "DIAG", .pointGivesDirection = true};
constexpr FlagSet<H> kOwnedBits = H::Hdd | H::Ram | H::Cpu | H::Net | H::Ups | H::UpsRuntime;

double UsedPercent(const StorageDiagnostic& entry) {
    constexpr double kPercent = 100;
    return (static_cast<double>(entry.totalMb) - entry.freeMb) * kPercent / entry.totalMb;
}

// A present entry that alarms, or none.
std::optional<bool> Alarms(const FlagSet<F>& flags) {
    if (!flags.Has(F::Present)) return std::nullopt;
    return flags.Has(F::Alarm);
}

void RaiseStorageAlarm(StorageDiagnostic& entry, int threshold) {
    entry.flags.Clear(F::Alarm);
    if (entry.flags.Has(F::Present) && entry.flags.HasAll(F::FirstValid | F::SecondValid) &&
        (entry.totalMb == 0 || UsedPercent(entry) > threshold)) {
        entry.flags.Set(F::Alarm);
    }
}

void ClearHostFlags(NodeDiagnostic& area) {
    for (NetworkDiagnostic& entry : area.host.networks) entry.flags = {};
    for (StorageDiagnostic& entry : area.host.drives) entry.flags = {};
    area.host.memory.flags = {};
    for (ProcessorDiagnostic& entry : area.host.processors) entry.flags = {};
}

}  // namespace

void DiagEvaluate(NodeDiagnostic& area, const DiagThresholds& thresholds) {
    HostDiagnostic& host = area.host;
    FlagSet<H> errors, valid;
    const auto mark = [&](H bit, std::optional<bool> alarm) {
        if (!alarm) return;
        valid.Set(bit);
        if (*alarm) errors.Set(bit);
    };
    for (NetworkDiagnostic& entry : host.networks) {
        entry.flags.Clear(F::Alarm);
        if (entry.flags.Has(F::Present) && entry.flags.Has(F::FirstValid) && entry.linkSpeed == 0)
            entry.flags.Set(F::Alarm);
        mark(H::Net, Alarms(entry.flags));
    }
    for (std::size_t i = 0; i < std::size(host.drives); ++i) {
        RaiseStorageAlarm(host.drives[i], thresholds.drives[i]);
        mark(H::Hdd, Alarms(host.drives[i].flags));
    }
    RaiseStorageAlarm(host.memory, thresholds.memory);
    mark(H::Ram, Alarms(host.memory.flags));
    for (std::size_t i = 0; i < std::size(host.processors); ++i) {
        ProcessorDiagnostic& entry = host.processors[i];
        entry.flags.Clear(F::Alarm);
        if (entry.flags.Has(F::Present) && entry.flags.Has(F::ThirdValid) &&
            entry.loadPercent > thresholds.processors[i]) {
            entry.flags.Set(F::Alarm);
        }
        mark(H::Cpu, Alarms(entry.flags));
    }
    const UpsDiagnostic& ups = area.ups;
    if (ups.quality.Has(UpsQuality::Delivered)) {
        valid.Set(H::Ups);
        if (ups.status.HasAny(UpsStatus::NoComm | static_cast<UpsStatus>(0x200))) errors.Set(H::Ups);
        if (ups.quality.HasAny(UpsQuality::Status | UpsQuality::FilteredRuntime)) {
            valid.Set(H::UpsRuntime);
            if (ups.status.Has(UpsStatus::OnBattery) && ups.filteredRuntimeMinutes < thresholds.upsRuntime) {
                errors.Set(H::UpsRuntime);
            }
        }
    }
    area.hardwareErrors = area.hardwareErrors.Without(kOwnedBits) | errors;
    area.hardwareMask = area.hardwareMask.Without(kOwnedBits) | valid;
}

DiagIo::~DiagIo() {
    DiagDone();
    if (NodeDiagnostic* area = Area()) {
        ClearHostFlags(*area);
        area->io.flags = {};
        area->hardwareMask = {};
    }
    links_.MarkStopped();
}

DiagAddress DiagIo::Resolve(DeviceChain& chain) {
    const DeviceRecord& group = chain[kGroupLevel];
    const DeviceRecord& parameter = chain.Last();
    scanDelay_ = DeviceOptions{chain.Top()}.Integer("ScanDelay", scanDelay_);
    const DiagAddress address{
        .group = static_cast<Group>(group.hwType), .number = group.nIndex, .parameter = parameter.nIndex};
    if (address.group == Group::Drive) chain.Require(group.nIndex, {0, kLastEntry}, "HDD number");
    if (address.group == Group::Network) chain.Require(group.nIndex, {0, kLastEntry}, "NET number");
    chain.Require(parameter.nIndex, {0, HighestParameter(group.hwType)}, "param number");
    if (!chain.Usable()) return address;
    const DeviceOptions options{group};
    switch (address.group) {
        case Group::Drive:
            thresholds_.drives[group.nIndex] = options.Integer("DiskThreshold", thresholds_.drives[group.nIndex]);
            break;
        case Group::Memory: thresholds_.memory = options.Integer("MemoryThreshold", thresholds_.memory); break;
        case Group::Ups: thresholds_.upsRuntime = options.Integer("RuntimeThreshold", thresholds_.upsRuntime); break;
        case Group::Processor:
            thresholds_.processors[0] = options.Integer("CpuThreshold", thresholds_.processors[0]);
            break;
        default: break;
    }
    return address;
}

void DiagIo::Configure(const Reload& /*reload*/) {
    const TablePointers& tables = frame_.Tables();
    scanDelay_ = tables.header->cycleSize / 2;
    const ChainMatcher chains{{.depth = 3}, {{kRootLevel, kGroupLevel, kParameterLevel}}};
    const auto rows = chains.Resolve<DiagAddress>(tables, [this](DeviceChain& chain) { return Resolve(chain); });
    links_.Rebuild(tables, rows, kLinkRules);
    DiagInit(scanDelay_);
    LogPrintf(kLogRuntime, "SHM update: input points %d, diagnostic %d\n", links_.Counts().inputs,
              links_.Counts().diagnostics);
}

void DiagIo::Work(int /*entry*/) {
    NodeDiagnostic* area = Area();
    if (area == nullptr) return;
    if (DiagGetData(&area->host) < 0) ClearHostFlags(*area);
    DiagEvaluate(*area, thresholds_);
    const SegmentHeader& header = *frame_.Tables().header;
    // Diagnostic points read their parameter as inputs do.
    for (Link& link : links_.All()) {
        if (!link.status.Empty()) {
            ShmPutPointIOStatus(*link.runtime, link.io, link.status);
            continue;
        }
        const DiagAddress& address = link.address;
        const ParameterValue value = DiagDecodeParam(*area, header, address.group, address.number, address.parameter);
        ShmPutPointIOValue(*link.runtime, link.io, value.value, value.valid ? PointStatusWord{} : PointStatus::IoError);
    }
}

void DiagIo::Dump() {
    LogPrintf(kLogRuntime, "Points: input %d, disgnostic %d\n", links_.Counts().inputs, links_.Counts().diagnostics);
    for (const Link& link : links_.All()) {
        if (!link.Enabled()) {
            link.DumpDisabled();
            continue;
        }
        const DiagAddress& address = link.address;
        const bool numbered = address.group == Group::Drive || address.group == Group::Network;
        LogPrintf(kLogRuntime, "  Point %d: %s, device %s%s, param %d, value %g\n", link.pointNo,
                  link.direction == IoType::Input ? "input" : "disagnostic", GroupName(address.group),
                  numbered ? std::to_string(address.number) : std::string{}, address.parameter, link.LastValue());
    }
}

}  // namespace velmora::diag
