#include "runtime/link/tasksignal/event_sync.h"

#include <cstddef>
#include <cstring>

#include "runtime/link/drivers/velae4c/velae4c.h"
#include "runtime/link/drivers/velae4s/velae4s.h"

namespace velmora {
namespace {

// The event client takes the subscription once for all lines, and for each line only the rest of the options.
int CreateClientLine(int owner, std::string_view host, const DataClientLineOptions& options) {
    return Velae4cCreateLine(owner, host, options.link);
}

int SetClientOptions(int line, const DataClientLineOptions& options) {
    return Velae4cSetLineOptions(line, options.link);
}

int CheckClientOptions(int line, DataClientLineOptions& options) {
    return Velae4cCheckLineOptions(line, options.link);
}

const SyncSetup kSetup{
    .records = kEventRecords,
    .makeArchive = MakeEventArchive,
    .portKey = "EventPort",
    .server = {Velae4sCreateLine, Velae4sSetLineOptions, Velae4sGetLineState, Velae4sDeleteLine},
    .checkServerOptions = Velae4sCheckLineOptions,
    .clientName = Velae4sGetLineName,
    .sendNewData = Velae4sSendNewEvents,
    .setProjectGuid = Velae4sSetProjectGuid,
    .setStartTime = Velae4sSetStartTime,
    .setGetPacketProc = Velae4sSetGetPacketProc,
    .setFreePacketProc = Velae4sSetFreePacketProc,
    .client = {CreateClientLine, SetClientOptions, Velae4cGetLineState, Velae4cDeleteLine},
    .checkClientOptions = CheckClientOptions,
    .peerName = Velae4cGetLineName,
};

constexpr std::size_t kStatusOffset = offsetof(LinkEventItem, pointStatus);

// Calls visit(number, record, item) for each packed event of the packet, with the bytes of its item.
template <class Visitor>
void ForEachItem(std::span<std::byte> packet, Visitor visit) {
    if (packet.size() < sizeof(LinkPacketHeader)) return;
    std::span<std::byte> items = packet.subspan(sizeof(LinkPacketHeader));
    EventRuntime record;
    int number = 0;
    while (const int length = LinkUnpackEvent(items, &record, &number)) {
        visit(number, record, items.first(static_cast<std::size_t>(length)));
        items = items.subspan(static_cast<std::size_t>(length));
    }
}

void SetPackedStatus(std::span<std::byte> item, PointStatusWord status) {
    std::memcpy(item.data() + kStatusOffset, &status, sizeof status);
}

// The owner's own mark stays: its event's source point may be cut off there.
PointStatusWord Marked(PointStatusWord owners, bool marked) {
    return marked ? owners | PointStatus::NetError : owners;
}

}  // namespace

EventSync::EventSync(const TaskFrame& frame) : SyncTask{frame, kSetup} {}

// What the lines put into HISTORY before they closed must not leave the peers' events unmarked.
EventSync::~EventSync() {
    CloseLines();
    Velae4cSetPacketProc(nullptr, nullptr);
    Velae4cSetResumeMarks(nullptr, nullptr);
    Velae4cSetStartedProc(nullptr);
    Velae4cSetVouchedProc(nullptr);
    const std::scoped_lock lock{shownMutex_};
    for (int nodeNo = 1; nodeNo < std::ssize(inputs_); ++nodeNo) Mark(nodeNo, inputs_[nodeNo], false);
}

bool EventSync::Open() {
    const auto allocate = [this] {
        shown_.resize(Tables().events.size());
        origins_.resize(Tables().events.size());
    };
    return AllocateAtStart("EVENTS buffer", allocate) && SyncTask::Open();
}

void EventSync::Prepare(const Subscription& subscription) {
    Velae4cSetPacketProc(subscription.packetProc, subscription.user);
    Velae4cSetResumeMarks(subscription.marks, subscription.stateProc);
    // Without it a restarted peer's events, numbered anew, would pass for history already shown.
    Velae4cSetStartedProc(subscription.startedProc);
    // A line that comes back asks for the present state first: a peer whose events stood still meanwhile sends
    // nothing else, and the mark would stay.
    Velae4cSetStateOnReturn(true);
    Velae4cSetVouchedProc(subscription.vouchedProc);
    Velae4cSetArchiveMode(subscription.archives ? 1 : 0);
    Velae4cSetProjectGuid(subscription.projectGuid);

    std::vector<std::vector<int>> inputs(Tables().nodes.size());
    const std::scoped_lock lock{shownMutex_};
    for (int eventNo = 1; eventNo < std::ssize(shown_); ++eventNo) {
        const std::optional<int> owner = kEventRecords.ownerOf(Tables(), eventNo);
        const std::optional<Origin> origin =
            owner ? std::optional{Origin{*owner, Tables().events[eventNo].eventId}} : std::nullopt;
        // What the table holds at the task's start is what this node showed before; an event given to another node
        // starts from the mark of the load.
        if (origin != origins_[eventNo]) {
            const EventRuntime& table = Tables().eventRuntime[eventNo];
            const bool known = !origins_[eventNo] && table.time != 0;
            shown_[eventNo] = {.record = known ? std::optional{table} : std::nullopt,
                               .marked = !known || table.pointStatus.Has(PointStatus::NetError)};
            if (known) shown_[eventNo].record->pointStatus.Clear(PointStatus::NetError);
        }
        origins_[eventNo] = origin;
        if (auto* events = owner ? RecordAt(std::span{inputs}, *owner) : nullptr;
            events && !IsOwnNode(*Tables().header, *owner)) {
            events->push_back(eventNo);
        }
    }
    inputs_ = std::move(inputs);
}

void EventSync::Summarize(int peerCount) const {
    LogPrintf(kLogRuntime, "SHM update: nodes %d, events %d\n", peerCount, OwnCount());
}

void EventSync::AfterPollingPeers() {
    const std::scoped_lock lock{shownMutex_};
    for (int nodeNo = 1; nodeNo < std::ssize(inputs_); ++nodeNo) {
        if (!inputs_[nodeNo].empty()) Mark(nodeNo, inputs_[nodeNo], IsCurrent(*PeerNodes().At(nodeNo)));
    }
}

// As for the peer's points: only what it has sent on the connection that is up tells what stands now, and only while
// the connection keeps up with the peer. The journal tells of a lag once, by the points.
bool EventSync::IsCurrent(const Peer& peer) {
    if (!peer.online || !peer.line) return false;
    PeerConnection* connection = ConnectionOf(peer.line->Handle());
    if (!connection) return false;
    connection->keepAliveTimeout = peer.options.link.keepAliveTimeout;
    return connection->HasSent() && !connection->IsLate();
}

// A peer's event whose source point is cut off here is evaluated on values that this node cannot vouch for either.
bool EventSync::SourceIsCutOff(int eventNo) const {
    const int pointNo = Tables().events[eventNo].sourcePointNo;
    const PointRecord* point = RecordAt(Tables().points, pointNo);
    if (!point || point->pointNo == 0 || IsOwnNode(*Tables().header, point->nodeNo)) return false;
    return Tables().pointRuntime[pointNo].status.Has(PointStatus::NetError);
}

// Nothing of the event changed: the record goes as it came, with no change in its mask.
void EventSync::Mark(int nodeNo, std::span<const int> events, bool current) {
    LinkPacketBuilder packet{LinkPacketType::Events};
    for (const int eventNo : events) {
        Shown& shown = shown_[eventNo];
        const bool marked = !current || SourceIsCutOff(eventNo);
        if (marked == shown.marked || !shown.record) continue;
        EventRuntime record = *shown.record;
        record.pointStatus = Marked(record.pointStatus, marked);
        record.changeMask = {};
        packet.Add(eventNo, record);
        shown.marked = marked;
    }
    if (packet.Header().count == 0) return;
    packet.Header().node = nodeNo;  // so that it is neither archived nor served to other nodes
    PutIntoHistory(packet.Bytes());
}

// The line has just brought the packet: what keeps its events from being current is a packet that comes late, and the
// source points.
void EventSync::Publish(int line, int /*senderNo*/, std::span<std::byte> packet,
                        const std::function<void()>& putIntoHistory) {
    const std::scoped_lock lock{shownMutex_};
    PeerConnection* connection = ConnectionOf(line);
    const bool late = connection && connection->Receive(ByteReader{packet}.Read<LinkPacketHeader>().time);
    ForEachItem(packet, [&](int eventNo, const EventRuntime& record, std::span<std::byte> item) {
        if (eventNo <= 0 || eventNo >= std::ssize(shown_)) return;
        const std::optional<Origin>& origin = origins_[eventNo];
        if (!origin || IsOwnNode(*Tables().header, origin->nodeNo)) return;
        const bool marked = late || SourceIsCutOff(eventNo);
        SetPackedStatus(item, Marked(record.pointStatus, marked));
        shown_[eventNo] = {.record = record, .marked = marked};
    });
    putIntoHistory();
}

// A line's index is given again only after the line has gone.
void EventSync::Started(int line, bool sameRun) {
    const std::scoped_lock lock{shownMutex_};
    if (PeerConnection* connection = ConnectionOf(line)) connection->Start(sameRun);
}

// A server that vouches has sent on this connection all that it had: what this node shows of the peer's events is then
// their present state even if none of them changed, as when the line went on without it from a peer whose cycle stood.
void EventSync::Vouched(int line, double vouchedAt) {
    const std::scoped_lock lock{shownMutex_};
    if (PeerConnection* connection = ConnectionOf(line)) {
        connection->Vouch(vouchedAt);
        connection->sentOn = connection->serial;
    }
}

void EventSync::DumpOwnRecord(int eventNo) const {
    LogPrintf(kLogRuntime, "  Event %d: %s\n", eventNo, Describe(Tables().eventRuntime[eventNo], kDumpPicture));
}

}  // namespace velmora
