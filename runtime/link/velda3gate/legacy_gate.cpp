// The server's configuration, its turn and its dump. What clients ask is handled in client_requests.cpp.
#include "runtime/link/velda3gate/legacy_gate.h"

#include "runtime/link/drivers/steer3s/steer3s.h"
#include "runtime/link/drivers/velda3s/velda3s.h"

namespace velmora {
namespace {

constexpr ChainLevel kLineLevel{.types = {29}};

void ReadLineOptions(DeviceOptions given, LegacyLine& line) {
    const auto read = [&](std::string_view portKey) -> NodeServerLineOptions {
        return {given.Integer(portKey), given.Integer("WriteTimeout"), given.Integer("KeepAliveTimeout")};
    };
    line.dataOptions = read("DataPort");
    line.controlOptions = read("DirectPort");
    Velda3sCheckLineOptions(0, line.dataOptions);
    Steer3sCheckLineOptions(0, line.controlOptions);
}

void DumpItems(const std::multimap<int, LegacyPointItem*>& items, std::string_view role) {
    int lastNumber = 0;
    for (const auto& [key, link] : items) {
        const LegacyAddress& at = link->address;
        if (std::exchange(lastNumber, at.number) == at.number) continue;
        LogPrintf(kLogRuntime, "    Point %d: %s, value %g, status 0x%08X\n", at.number, role, at.lastValue,
                  at.lastStatus.Bits());
    }
}

void DumpLine(const LegacyLine& line) {
    LogPrintf(kLogRuntime, "Line %s: state %s\n", line.name, line.up ? "UP" : "DOWN");
    LogPrintf(kLogRuntime, "  Options: DataPort=%d/tcp, DirectPort=%d/tcp\n", line.dataOptions.port,
              line.controlOptions.port);
    LogPrintf(kLogRuntime, "  Options: WTM=%d, KATM=%d\n", line.dataOptions.writeTimeout,
              line.dataOptions.keepAliveTimeout);
    LogPrintf(kLogRuntime, "  Points: input %d, output %d\n", line.commanded.size(), line.served.size());
    DumpItems(line.served, "data");
    DumpItems(line.commanded, "control");
}

}  // namespace

LegacyLine::LegacyLine()
    : LinePair{{Velda3sCreateLine, Velda3sSetLineOptions, Velda3sGetLineState, Velda3sDeleteLine},
               {Steer3sCreateLine, Steer3sSetLineOptions, Steer3sGetLineState, Steer3sDeleteLine}} {}

LegacyGate::LegacyGate(const TaskFrame& frame)
    : ServerFrame{frame},
      chains_{kServerChains, {{kNetworkLevel, kLineLevel, kRemotePointLevel}}},
      queue_{frame.Tables(), kPointRecords},
      renewal_{frame.Tables()} {
    Velda3sSetGetPacketProc(OnFetch, this);
    Velda3sSetFreePacketProc(TakeBackPacket, this);
    Velda3sSetFindPacketProc(OnFind, this);
    Steer3sSetPacketProc(OnCommand, this);
}

LegacyGate::~LegacyGate() {
    lines_.Close();
    LogPrint(kLogInfo, "I/O lines are closed\n");
    Velda3sSetGetPacketProc(nullptr, nullptr);
    Velda3sSetFreePacketProc(nullptr, nullptr);
    Velda3sSetFindPacketProc(nullptr, nullptr);
    Steer3sSetPacketProc(nullptr, nullptr);
}

void LegacyGate::Rebuild() {
    const TablePointers& tables = Frame().Tables();
    lines_.BeginRebuild();
    const auto rows = chains_.Resolve<LegacyAddress>(tables, std::bind_front(&LegacyGate::Resolve, this));
    links_.Rebuild(tables, rows, ServerLinks("VELDA3"));
    IndexLinks();
}

LegacyAddress LegacyGate::Resolve(DeviceChain& chain) {
    if (!chain.Usable()) return {};
    const DeviceRecord& row = chain[kLineLevel];
    LegacyLine& line = lines_.Add(row.sIndex, [&](LegacyLine& added) {
        ReadLineOptions(DeviceOptions{row}, added);
        added.served.clear();
        added.commanded.clear();
        added.servedPoints.clear();
    });
    return {.line = &line, .number = chain.Last().nIndex};
}

void LegacyGate::IndexLinks() {
    const auto rank = [](const LegacyPointItem& link) {
        const std::string_view line = link.Enabled() ? std::string_view{link.address.line->name} : "";
        const int number = link.direction == IoType::Output ? link.pointNo : link.address.number;
        return std::tuple{link.status.Bits(), link.direction, line, number};
    };
    links_.Sort([&](const LegacyPointItem& a, const LegacyPointItem& b) { return rank(a) < rank(b); });

    for (LegacyPointItem& link : links_.All()) {
        if (!link.Enabled()) continue;
        LegacyLine& line = *link.address.line;
        if (link.direction == IoType::Input) {
            line.commanded.emplace(link.address.number, &link);
            continue;
        }
        if (!line.served.contains(link.pointNo)) line.servedPoints.push_back(link.pointNo);
        line.served.emplace(link.pointNo, &link);
    }
}

// A pass that finds nothing to rebuild still says what the server holds.
void LegacyGate::Configure(const Reload& reload) {
    reconciled_ = false;
    ServerFrame::Configure(reload);
    if (!reconciled_) JournalCounts();
}

void LegacyGate::Reconcile() {
    reconciled_ = true;
    lines_.Reconcile(Frame().AdmId());
    Work(kInputEntry);
    JournalCounts();
}

void LegacyGate::JournalCounts() const {
    const LinkCounts counts = CountEnabled(links_);
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, disabled %d, lines %d\n", counts.inputs,
              counts.outputs, counts.disabled, lines_.Count());
}

void LegacyGate::Work(int /*entry*/) {
    for (LegacyLine& line : lines_) {
        line.up = line.data.IsUp();
        if (renewal_.Withheld().empty()) Velda3sSendNewData(line.data.Handle());
        Steer3sSendNewData(line.control.Handle());
    }
}

// The values come from the POINTS queue, which the cycle fills and the queue manager writes: while the cycle stands
// still or the queue manager is down the last of them pass for the present ones. Every pass asks, as no work events
// come then; the clients that wait for the next values are woken once when either begins, so that their fetch fails
// and ends the connection, and none is served until the values have been renewed.
void LegacyGate::Woken() {
    if (!renewal_.Look(Frame().CycleIsMoving())) return;
    for (const LegacyLine& line : lines_) Velda3sSendNewData(line.data.Handle());
}

void LegacyGate::Dump() {
    const auto commandsLock = LockCommands();
    const auto pointsLock = LockPoints();
    for (const LegacyLine& line : lines_) DumpLine(line);
    CountEnabled(links_).Dump(ServerLinks({}));
    links_.Dump([](const LegacyPointItem& link) {
        return StrPrintf("line %s, point %d, value %g", link.address.line->name, link.address.number, link.LastValue());
    });
}

}  // namespace velmora
