// The task's configuration and its dump. Its two turns are in cycles.cpp.
#include "runtime/io/iecio/iec_io.h"

namespace velmora::iec60870 {
namespace {

constexpr StationRules kRules{.commonAddresses = {0, 65535}, .groups = {0, kLastGroup}, .hasRequestObjects = true};
constexpr LinkRules kLinkRules{.family = "IEC 60870", .outputs = true, .anyPointType = true};

ChainMatcher Chains() {
    return {kIoChains,
            {{kSerialPortLevel, kSerialStationLevel},
             {kSerialPortLevel, kSerialStationLevel, Maybe(kGroupLevel), kObjectLevel},
             {kNetworkLevel, kTcpStationLevel, Maybe(kAsduLevel)},
             {kNetworkLevel, kTcpStationLevel, Maybe(kAsduLevel), Maybe(kGroupLevel), kObjectLevel}}};
}

LinkCounts EnabledCounts(std::span<const RemoteLink> links) {
    LinkCounts counts;
    for (const RemoteLink& link : links) {
        if (link.Enabled()) counts.Add(link);
    }
    return counts;
}

void DumpLine(const RemoteLine& line) {
    DumpLineTitle(line);
    if (line.type == IecLineType::Tcp) {
        DumpTcpOptions(line.options);
    } else {
        DumpPortOptions(line.options.serial);
        DumpPollOptions(line.options.serial);
    }
    DumpSizes(line.options.sizes);
    for (const RemoteStation& station : line.devices) station.Dump();
}

std::string Describe(const RemoteLink& link) {
    const RemoteAddress& at = link.address;
    const std::string station = StrPrintf("line %s, ASDU addr %d", at.line->name, at.station->address);
    if (link.direction == IoType::Diagnostic) return StrPrintf("%s, value %g", station, link.LastValue());
    return StrPrintf("%s, object addr %d, value %g", station, at.objectAddress, at.lastRaw);
}

}  // namespace

IecIo::IecIo(const TaskFrame& frame) : frame_{frame}, chains_{Chains()} {
    Iec870cSetOverflowProc(OnOverflow, this);
}

IecIo::~IecIo() {
    lines_.Close();
    links_.MarkStopped();
    LogPrint(kLogInfo, "I/O lines are closed\n");
    Iec870cSetOverflowProc(nullptr, nullptr);
}

bool IecIo::Registered() {
    OpenHistory(kLogInfo);
    return true;
}

void IecIo::Configure(const Reload& /*reload*/) {
    Rebuild();
    lines_.Reconcile(frame_.AdmId());
    Summarize();
}

void IecIo::Rebuild() {
    const TablePointers& tables = frame_.Tables();
    const std::scoped_lock lock{mutex_};
    lines_.BeginRebuild();
    const auto rows = chains_.Resolve<RemoteAddress>(tables, [this](DeviceChain& chain) { return Resolve(chain); });
    links_.Rebuild(tables, rows, kLinkRules, [](RemoteLink& link) { link.address.station->Attach(link); });
}

RemoteAddress IecIo::Resolve(DeviceChain& chain) {
    const StationChain read = StationChain::Read(chain, kRules);
    if (!chain.Usable()) return {};

    RemoteLine& line = lines_.AddLine(read.lineType, read.lineRow->sIndex, [&] {
        IecLineOptions options = read.ReadLineOptions();
        Iec870cCheckLineOptions(read.lineRow->sIndex, read.lineType, options);
        return options;
    });
    RemoteStation& station = lines_.AddDevice(line, {read.commonAddress}, [&](RemoteStation& added) {
        added.Configure(DeviceOptions{*read.stationRow});
        line.options.sizes = read.ReadSizes();
        if (Iec870cCheckDeviceOptions(line.options) == 0) return;
        LogPrintf(kLogWarning, "Line %s device %d: incorrect params. Using IEC 60870-5-104 default params\n", line.name,
                  added.address);
    });
    const DeviceOptions object{chain.Last()};
    if (read.typeId == kInterrogation) station.SetPeriod(read.group, object.Integer("Period"));
    if (read.typeId == kClockSync) station.SetPeriod(kIecRequestClockSync, object.Integer("Period"));
    return {.line = &line,
            .station = &station,
            .typeId = read.typeId,
            .objectAddress = read.objectAddress,
            .group = read.group,
            .qualifier = object.Integer("QU")};
}

void IecIo::Summarize() const {
    const LinkCounts enabled = EnabledCounts(links_.All());
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, diagnostic %d, disabled %d, lines %d, devices %d\n",
              enabled.inputs, enabled.outputs, enabled.diagnostics, links_.Counts().disabled, lines_.LineCount(),
              lines_.DeviceCount());
}

void IecIo::Dump() {
    const std::scoped_lock lock{mutex_};
    for (const RemoteLine& line : lines_) DumpLine(line);
    const LinkCounts enabled = EnabledCounts(links_.All());
    LogPrintf(kLogRuntime, "Points: input %d, output %d, diagnostic %d\n", enabled.inputs, enabled.outputs,
              enabled.diagnostics);
    links_.Dump(Describe);
}

}  // namespace velmora::iec60870
