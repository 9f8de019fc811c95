#include "runtime/link/velda4io/peer_io.h"

#include "core/time/date_time.h"
#include "drivers/common/exceptions.h"
#include "runtime/link/drivers/steer4c/steer4c.h"
#include "runtime/link/drivers/velda4c/velda4c.h"

namespace velmora {
namespace {

constexpr ChainLevel kNodeLevel{.types = {2401}};
constexpr LinkRules kRules{.family = "VELDA4", .outputs = true};

Reading ReadingOf(const PeerAddress& input) {
    const std::optional<PointRuntime>& last = input.source->last;
    if (!last || !input.node->online || input.node->stream.late) return Reading::Failed();
    return {double{last->value}, last->status & input.statusMask};
}

// Converts a copy: only the task's thread writes the table, and the queue manager does so for this record.
void AddConverted(LinkPacketBuilder& history, PeerPointItem& link, const PointRuntime& received) {
    PointRuntime local = *link.runtime;
    const PointStatusWord status = received.status & link.address.statusMask;
    if (ShmPutPointIOValue(local, link.io, received.value, status) != kPointEvaluated) return;
    local.time = received.time;
    history.Add(link.pointNo, local);
}

bool Send(const PeerAddress& output) {
    int result = -1;
    const int id = Steer4cSetValue(output.node->control.Handle(), output.peerPointNo, output.sentValue,
                                   output.commandMode, &result, nullptr);
    return id >= 0 && result == 0;
}

std::string Describe(const PeerPointItem& link) {
    const PeerAddress& at = link.address;
    if (link.direction == IoType::Diagnostic) return StrPrintf("node %s, value %g", at.node->name, link.LastValue());
    return StrPrintf("node %s, point %d, value %g", at.node->name, at.peerPointNo, link.LastValue());
}

}  // namespace

PeerIo::PeerIo(const TaskFrame& frame)
    : frame_{frame},
      chains_{kIoChains, {{kNetworkLevel, kNodeLevel, Maybe(kRemotePointLevel)}}},
      history_{frame.Tables()} {}

PeerIo::~PeerIo() {
    nodes_.Close();
    links_.MarkStopped();
    LogPrint(kLogInfo, "I/O lines are closed\n");
}

bool PeerIo::Registered() {
    history_.Open(kLogInfo);
    return true;
}

void PeerIo::Configure(const Reload& /*reload*/) {
    Rebuild();
    nodes_.Reconcile(frame_.AdmId());
    const LinkCounts counts = CountEnabled(links_);
    LogPrintf(kLogRuntime, "SHM update: input points %d, output %d, diagnostic %d, disabled %d, nodes %d\n",
              counts.inputs, counts.outputs, counts.diagnostics, counts.disabled, nodes_.Count());
}

void PeerIo::Rebuild() {
    const std::scoped_lock lock{mutex_};
    nodes_.BeginRebuild();
    const auto rows = chains_.Resolve<PeerAddress>(frame_.Tables(), std::bind_front(&PeerIo::Resolve, this));
    links_.Rebuild(frame_.Tables(), rows, kRules);

    const auto rank = [](const PeerPointItem& link) {
        const std::string_view node = link.Enabled() ? std::string_view{link.address.node->name} : "";
        return std::tuple{link.status.Bits(), link.direction, node, link.address.peerPointNo};
    };
    links_.Sort([&](const PeerPointItem& a, const PeerPointItem& b) { return rank(a) < rank(b); });
    BindInputs();
}

PeerAddress PeerIo::Resolve(DeviceChain& chain) {
    if (!chain.Usable()) return {};
    const DeviceRecord& row = chain[kNodeLevel];
    PeerNodeLine& node = nodes_.Add(row.sIndex, [&](PeerNodeLine& added) {
        added.ReadOptions(DeviceOptions{row},
                          {.packetProc = OnPacket, .user = this, .startedProc = OnStarted, .vouchedProc = OnVouched});
    });
    if (!chain.Find(kRemotePointLevel)) return {.node = &node};

    const DeviceOptions options{chain.Last()};
    return {.node = &node,
            .peerPointNo = chain.Last().nIndex,
            .statusMask = PointStatusWord{static_cast<std::uint32_t>(options.Integer("StatusMask"))},
            .commandMode = options.Flag("Impulse") ? kDirectImpulse : kDirectLevel};
}

// A peer's point that is still read keeps its value: the peer sends it again only when it changes.
void PeerIo::BindInputs() {
    for (PeerNodeLine& node : nodes_) {
        for (auto& [number, remote] : node.inputs) remote.readers.clear();
    }
    for (PeerPointItem& link : links_.All()) {
        if (!link.Enabled() || link.direction != IoType::Input) continue;
        RemotePoint& remote = link.address.node->inputs[link.address.peerPointNo];
        remote.readers.push_back(&link);
        link.address.source = &remote;
    }
    for (PeerNodeLine& node : nodes_) {
        std::erase_if(node.inputs, [](const auto& input) { return input.second.readers.empty(); });
    }
}

// By the line's name: its first packet, the only one with every value, may come before the task has its handle.
int PeerIo::OnPacket(int line, int client, ByteView packet, void* task) {
    PeerIo& self = *static_cast<PeerIo*>(task);
    return FailOnException([&] { return self.Receive(Velda4cGetLineName(line, client), packet) ? 1 : 0; });
}

void PeerIo::OnStarted(int line, bool sameRun, void* task) {
    FailOnException(
        [&] { static_cast<PeerIo*>(task)->WithNodeOf(line, [&](PeerNodeLine& node) { node.stream.Start(sameRun); }); });
}

void PeerIo::OnVouched(int line, double vouchedAt, void* task) {
    FailOnException([&] {
        static_cast<PeerIo*>(task)->WithNodeOf(line, [&](PeerNodeLine& node) { node.stream.Vouch(vouchedAt); });
    });
}

void PeerIo::WithNodeOf(int line, const std::function<void(PeerNodeLine&)>& action) {
    const std::string name = Velda4cGetLineName(line, 0);
    const std::scoped_lock lock{mutex_};
    if (PeerNodeLine* node = nodes_.Find(name)) action(*node);
}

// What comes later than the keep-alive is kept, but written only once the line has caught up: the input step marks the
// node's points meanwhile.
bool PeerIo::Receive(std::string_view nodeName, ByteView packet) {
    const std::scoped_lock lock{mutex_};
    PeerNodeLine* node = nodes_.Find(nodeName);
    if (!node) {
        LogPrintf(kLogDebug, "%s: Packet from unknown node, skipped\n", nodeName);
        return false;
    }
    const bool late = node->stream.Receive(ByteReader{packet}.Read<LinkPacketHeader>().time);

    LinkPacketBuilder history{LinkPacketType::Points};
    ForEachPackedPoint(packet, [&](int peerPointNo, const PointRuntime& received) {
        const auto found = node->inputs.find(peerPointNo);
        if (found == node->inputs.end()) return;
        found->second.last = received;
        if (late) return;
        for (PeerPointItem* link : found->second.readers) AddConverted(history, *link, received);
    });
    if (history.Header().count == 0 || !history_.Open(kLogTrace)) return true;

    history_.Put(history.Bytes());
    LogPrintf(kLogDebug, "Generated HISTORY packet %.f of %d points\n", history.Header().packetNo,
              history.Header().count);
    return true;
}

void PeerIo::Work(int entry) {
    entry == kInputEntry ? ReadInputs() : WriteOutputs();
}

void PeerIo::ReadInputs() {
    for (PeerNodeLine& node : nodes_) node.Poll();
    const std::scoped_lock lock{mutex_};
    for (PeerNodeLine& node : nodes_) JudgeLag(node);
    links_.Read([](const PeerPointItem& link) { return ReadingOf(link.address); },
                [](const PeerPointItem& link) { return link.address.node->online; });
}

// TCP delivers over a link that loses most packets, or whose delay grows, a late packet every few seconds, and each
// keeps the connection alive: only the age of what the peer vouches for tells that it no longer stands for the present.
void PeerIo::JudgeLag(PeerNodeLine& node) {
    PeerConnection& stream = node.stream;
    stream.keepAliveTimeout = node.dataOptions.link.keepAliveTimeout;
    // Nothing has come on a connection that has just started: what it brings first is judged as it comes.
    const bool late = node.online && stream.HasSent() && stream.IsLate();
    if (late == stream.late) return;
    stream.late = late;
    if (late) {
        LogPrintf(kLogRuntime, "%s: Node is %.1f s behind, its points are marked until it catches up\n", node.name,
                  stream.LagMs(0) / kMsPerSecond);
    } else if (node.online) {
        LogPrintf(kLogRuntime, "%s: Node has caught up\n", node.name);
    }
}

// An output that failed shows it until a later send succeeds; it is sent again only when it changes.
void PeerIo::WriteOutputs() {
    for (PeerPointItem* link : TakeOutputsToSend()) link->address.sendFailed = !Send(link->address);
    for (PeerNodeLine& node : nodes_) node.writeAll = false;
    const std::scoped_lock lock{mutex_};
    links_.MarkFailedOutputs([](const PeerPointItem& link) { return link.address.sendFailed; });
}

std::vector<PeerPointItem*> PeerIo::TakeOutputsToSend() {
    std::vector<PeerPointItem*> due;
    const std::scoped_lock lock{mutex_};
    links_.TakeOutputs([](const PeerPointItem& link) { return link.address.node->writeAll; },
                       [&](PeerPointItem& link, double raw) {
                           link.address.sentValue = raw;
                           due.push_back(&link);
                       });
    return due;
}

void PeerIo::Dump() {
    const std::scoped_lock lock{mutex_};
    for (const PeerNodeLine& node : nodes_) DumpNode(node);
    CountEnabled(links_).Dump(kRules);
    links_.Dump([](const PeerPointItem& link) { return Describe(link); });
}

void PeerIo::DumpNode(const PeerNodeLine& node) const {
    LinkCounts counts;
    std::map<int, double> outputs;
    for (const PeerPointItem& link : links_.All()) {
        if (!link.Enabled() || link.address.node != &node) continue;
        counts.Add(link);
        if (link.direction == IoType::Output) outputs.emplace(link.address.peerPointNo, link.address.sentValue);
    }

    LogPrintf(kLogRuntime, "Node %s: state %s\n", node.name, node.online ? "UP" : "DOWN");
    node.DumpOptions();
    LogPrintf(kLogRuntime, "  Points: input %d, output %d\n", counts.inputs, counts.outputs);
    for (const auto& [number, remote] : node.inputs) {
        const PointRuntime last = remote.last.value_or(PointRuntime{});
        LogPrintf(kLogRuntime, "    Point %d: input, value %g, status 0x%08X\n", number, last.value,
                  (last.status & remote.readers.front()->address.statusMask).Bits());
    }
    for (const auto& [number, value] : outputs)
        LogPrintf(kLogRuntime, "    Point %d: output, value %g\n", number, value);
}

}  // namespace velmora
