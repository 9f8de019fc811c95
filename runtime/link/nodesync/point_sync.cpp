#include "runtime/link/nodesync/point_sync.h"

#include <cstring>

#include "core/points/point_io.h"
#include "runtime/link/drivers/velda4c/velda4c.h"
#include "runtime/link/drivers/velda4s/velda4s.h"

namespace velmora {
namespace {

constexpr int kDriversKeepAlive = -1;

void MarkCutOff(std::span<std::byte> packet) {
    std::span<std::byte> items = packet.subspan(std::min(packet.size(), sizeof(LinkPacketHeader)));
    while (const int length = LinkUnpackPoint(items, nullptr, nullptr)) {
        auto& item = *reinterpret_cast<LinkPointItem*>(items.data());
        item.status = item.status | PointStatus::NetError;
        items = items.subspan(static_cast<std::size_t>(length));
    }
}

double MadeAt(ByteView packet) {
    LinkPacketHeader header;
    if (packet.size() < sizeof header) return 0;
    std::memcpy(&header, packet.data(), sizeof header);
    return header.time;
}

const SyncSetup kSetup{
    .records = kPointRecords,
    .makeArchive = MakePointArchive,
    .portKey = "DataPort",
    .unsetKeepAlive = kDriversKeepAlive,
    .server = {Velda4sCreateLine, Velda4sSetLineOptions, Velda4sGetLineState, Velda4sDeleteLine},
    .checkServerOptions = Velda4sCheckLineOptions,
    .clientName = Velda4sGetLineName,
    .sendNewData = Velda4sSendNewData,
    .setProjectGuid = Velda4sSetProjectGuid,
    .setStartTime = Velda4sSetStartTime,
    .setGetPacketProc = Velda4sSetGetPacketProc,
    .setFreePacketProc = Velda4sSetFreePacketProc,
    .client = {Velda4cCreateLine, Velda4cSetLineOptions, Velda4cGetLineState, Velda4cDeleteLine},
    .checkClientOptions = Velda4cCheckLineOptions,
    .peerName = Velda4cGetLineName,
    .stateOnReturn = true,
    .renewedByCycle = true,
    .fromOwnerOnly = true,
};

}  // namespace

PointSync::PointSync(const TaskFrame& frame) : SyncTask{frame, kSetup} {}

PointSync::~PointSync() {
    CloseLines();
    // What the lines put into HISTORY before they closed must not make the marked points good again.
    for (const std::vector<int>& points : inputs_) {
        for (const int pointNo : points) {
            PointRuntime& point = Tables().pointRuntime[pointNo];
            ShmReleasePoint(point);
            point.status.Set(PointStatus::NetError);
        }
    }
}

bool PointSync::Open() {
    const auto allocate = [this] {
        received_.resize(Tables().points.size());
        origins_.resize(Tables().points.size());
    };
    return AllocateAtStart("POINTS buffer", allocate) && SyncTask::Open();
}

// A peer that has been given a point is asked for the present state again, on a line opened anew: what it sent of the
// point before this node took the change was dropped here, and what the point had from its former owner stands for
// nothing now. A point put in the place of another under the same number is a point given too, though its owner stays:
// what the peer sent stood for the point that was there. One that has only lost points keeps its line, and its other
// values stay live.
void PointSync::Prepare(const Subscription& /*subscription*/) {
    std::vector<std::vector<int>> inputs(Tables().nodes.size());
    std::vector<bool> given(inputs.size());
    const std::scoped_lock lock{receivedMutex_};
    for (int pointNo = 1; pointNo < std::ssize(received_); ++pointNo) {
        const std::optional<int> owner = kPointRecords.ownerOf(Tables(), pointNo);
        const std::optional<Origin> origin =
            owner ? std::optional{Origin{*owner, Tables().points[pointNo].pointId}} : std::nullopt;
        // What a point had from a peer must not come back when its number is next given to one.
        const bool changed = origin != origins_[pointNo];
        if (changed) received_[pointNo].reset();
        origins_[pointNo] = origin;
        if (auto* points = owner ? RecordAt(std::span{inputs}, *owner) : nullptr;
            points && !IsOwnNode(*Tables().header, *owner)) {
            points->push_back(pointNo);
            if (changed) given[*owner] = true;
        }
    }
    for (int nodeNo = 1; nodeNo < std::ssize(inputs); ++nodeNo) {
        if (nodeNo >= std::ssize(inputs_) || given[nodeNo]) ReopenPeer(nodeNo);
    }
    inputs_ = std::move(inputs);
}

void PointSync::Summarize(int peerCount) const {
    std::size_t inputCount = 0;
    for (const std::vector<int>& points : inputs_) inputCount += points.size();
    LogPrintf(kLogRuntime, "SHM update: nodes %d, input points %d, output points %d\n", peerCount, inputCount,
              OwnCount());
}

void PointSync::AfterPollingPeers() {
    const std::scoped_lock lock{receivedMutex_};
    for (int nodeNo = 1; nodeNo < std::ssize(inputs_); ++nodeNo)
        Refresh(inputs_[nodeNo], IsCurrent(*PeerNodes().At(nodeNo)));
}

// Only what the peer has sent on the connection that is up tells what stands now: what changed since the break, the
// present state that a returning line asks for first, or with a restarted peer its new run's values.
bool PointSync::IsCurrent(const Peer& peer) {
    if (!peer.online || !peer.line) return false;
    Connection* connection = ConnectionOf(peer.line->Handle());
    return connection && connection->HasSent() && KeepsUp(peer, *connection);
}

// TCP delivers over a link that loses most packets, or whose delay grows, a late packet every few seconds, and each
// keeps the connection alive: what the peer had longer ago than the keep-alive is shown as cut off, as after a silent
// break, until the link has caught up. The peer's time is read against this node's clock, which must be within a second
// of it for commands as well: a clock behind the peer's shows its values good for that much longer, one ahead marks
// them sooner.
bool PointSync::KeepsUp(const Peer& peer, Connection& connection) const {
    connection.keepAliveTimeout = peer.options.link.keepAliveTimeout;
    const bool late = connection.IsLate();
    if (late != connection.late) {
        connection.late = late;
        if (late) {
            LogPrintf(kLogRuntime, "Node \"%s\" is %.1f s behind, its points are marked until it catches up\n",
                      peer.name, connection.LagMs(0) / kMsPerSecond);
        } else {
            LogPrintf(kLogRuntime, "Node \"%s\" has caught up\n", peer.name);
        }
    }
    return !late;
}

void PointSync::Refresh(std::span<const int> points, bool current) const {
    for (const int pointNo : points) {
        PointRuntime& point = Tables().pointRuntime[pointNo];
        const ReceivedPoint& received = received_[pointNo];
        ShmKeepPoint(point);
        if (!current || !received) {
            point.status.Set(PointStatus::NetError);
            continue;
        }
        point.time = received->time;
        point.value = received->value;
        point.status = received->status.Without(PointStatus::BoolValue);  // a BOOL's value is in the value
    }
}

// One step for the work cycle. Were the table to get a value ahead of HISTORY or behind it, the queue manager would
// take that for a change made on this node, and the archive would have it twice. A value is kept only from the owner
// that the last configuration gave its point: a packet sifted before that configuration came may be stored after it.
// What comes too late goes on marked, so that the queue manager's relay does not show it good between two cycles.
void PointSync::Publish(int line, int senderNo, std::span<std::byte> packet,
                        const std::function<void()>& putIntoHistory) {
    const std::scoped_lock lock{receivedMutex_};
    ForEachPackedPoint(packet, [&](int pointNo, const PointRuntime& point) {
        ReceivedPoint* received = RecordAt(std::span{received_}, pointNo);
        if (received && origins_[pointNo] && origins_[pointNo]->nodeNo == senderNo) *received = point;
    });
    if (Connection* connection = ConnectionOf(line); connection && connection->Receive(MadeAt(packet))) {
        MarkCutOff(packet);
    }
    putIntoHistory();
}

// A line's index is given again only after the line has gone.
void PointSync::Started(int line, bool sameRun) {
    const std::scoped_lock lock{receivedMutex_};
    if (Connection* connection = ConnectionOf(line)) connection->Start(sameRun);
}

void PointSync::Vouched(int line, double vouchedAt) {
    const std::scoped_lock lock{receivedMutex_};
    if (Connection* connection = ConnectionOf(line)) connection->Vouch(vouchedAt);
}

void PointSync::DumpOwnRecord(int pointNo) const {
    LogPrintf(kLogRuntime, "  Point %d: %s\n", pointNo, Describe(Tables().pointRuntime[pointNo], kDumpPicture));
}

std::string PointSync::PeerDetails(const Peer& peer) const {
    return StrPrintf("points %d, ", inputs_.at(peer.nodeNo).size());
}

void PointSync::DumpPeerRecords(const Peer& peer) const {
    const std::scoped_lock lock{receivedMutex_};
    for (const int pointNo : inputs_.at(peer.nodeNo)) {
        const ReceivedPoint& received = received_[pointNo];
        LogPrintf(kLogRuntime, "  Point %d: %s\n", pointNo, received ? Describe(*received, kDumpPicture) : "no data");
    }
}

}  // namespace velmora
