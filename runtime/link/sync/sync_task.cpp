#include "runtime/link/sync/sync_task.h"

#include "core/time/date_time.h"
#include "drivers/common/exceptions.h"
#include "runtime/io/frame/device_options.h"

namespace velmora {
namespace {

constexpr ArchiveLimits kDefaultLimits{.minutes = 10, .records = 100'000, .files = 4000};
constexpr int kArchiveAutomatically = 2;

template <class Options>
std::unique_ptr<DriverLine<Options>> OpenLine(const LineFunctions<Options>& driver, int owner, std::string_view name,
                                              const Options& options) {
    auto line = std::make_unique<DriverLine<Options>>(driver);
    return line->Open(owner, name, options) ? std::move(line) : nullptr;
}

}  // namespace

TaskProfile SyncTaskProfile(std::string_view name, std::string_view version, int clientTaskId, int serverTaskId,
                            TableFlags recordTable) {
    return {
        .name = name,
        .title = "Velmora-4 Runtime Node Synchronization Task.",
        .version = version,
        .entries = {{clientTaskId, 'i', "client task", " (in)"}, {serverTaskId, 'o', "server task", " (out)"}},
        .events = kCycleTaskEvents | TaskEvtMask(TaskEvt::Usr1),
        .requiredTables = recordTable | TableFlags::Nodes | TableFlags::Tasks,
        .wording = {.indexedTraces = kPlainTraces},
    };
}

bool SyncTask::Open() {
    const auto allocatePeers = [this] {
        peers_.emplace(Tables());
        senders_.resize(Tables().nodes.size());
        for (std::size_t nodeNo = 0; nodeNo < senders_.size(); ++nodeNo) {
            senders_[nodeNo] = {this, static_cast<int>(nodeNo)};
        }
    };
    if (!AllocateAtStart("NODES buffer", allocatePeers)) return false;
    const std::string list = StrPrintf("server %s list", setup_.records.queueName);
    const auto allocate = [this] {
        own_.emplace(Tables(), setup_.records);
        replay_.SetCapacity(setup_.records.capacity(Tables()));
    };
    if (!AllocateAtStart(list, allocate)) return false;
    setup_.setGetPacketProc(OnFetch, this);
    setup_.setFreePacketProc(TakeBackPacket, this);
    return StartArchive();
}

bool SyncTask::StartArchive() {
    const std::filesystem::path folder = ArchiveFolderOf(*Tables().root);
    LogPrintf(kLogRuntime, "Archive Dir: %s\n", folder);
    archive_ = setup_.makeArchive(Tables());
    // Beside the folder, where neither the loader nor a copier takes it for history.
    resumeMarks_.emplace(folder.parent_path() / StrPrintf("%s.resume", setup_.records.plural));
    const auto start = [this] {
        archiveThread_.emplace(frame_.Profile().name, Tables(), setup_.records, *archive_, *resumeMarks_);
    };
    if (FailOnException(start) >= 0) return true;
    LogPrintf(kLogFatal, "Unable to create ARCHIVE thread. %s.\n", LastErrorPhrase());
    return false;
}

bool SyncTask::Registered() {
    history_.Open(kLogInfo);
    own_->OpenQueue();
    return true;
}

void SyncTask::CloseLines() {
    server_.line.reset();
    if (peers_) peers_->Close();
    setup_.setGetPacketProc(nullptr, nullptr);
    setup_.setFreePacketProc(nullptr, nullptr);
    LogPrint(kLogInfo, "I/O lines are closed\n");
}

void SyncTask::BeforeConfigure() {
    archive_->Close(CloseReason::ConfigUpdate);
}

void SyncTask::Configure(const Reload& /*reload*/) {
    ReadArchiveOptions();
    own_->Configure();
    // A client driver that takes one subscription for all its lines does not tell whose packets they are: node 0.
    const Subscription subscription{.packetProc = OnPacket,
                                    .user = &senders_.front(),
                                    .archives = archives_,
                                    .projectGuid = Tables().header->projectGuid,
                                    .marks = &*resumeMarks_,
                                    .stateProc = OnState,
                                    .startedProc = OnStarted,
                                    .stateOnReturn = setup_.stateOnReturn,
                                    .vouchedProc = OnVouched};
    Prepare(subscription);
    ConfigureServer();
    Summarize(ConfigurePeers(subscription));
}

void SyncTask::ReadArchiveOptions() {
    const DeviceOptions options{frame_.Record().options.View()};
    archive_->SetLimits({.minutes = options.Integer("ArchiveTime", kDefaultLimits.minutes),
                         .records = options.Integer("ArchiveRecs", kDefaultLimits.records),
                         .files = options.Integer("ArchiveFiles", kDefaultLimits.files)});
    const int mode = options.Integer("ArchiveMode", kArchiveAutomatically);
    archives_ = mode == kArchiveAutomatically ? IsArchiveNode() : mode != 0;
}

bool SyncTask::IsArchiveNode() const {
    const int ownNodeNo = Tables().header->nodeNo;
    const NodeRecord* own = RecordAt(Tables().nodes, ownNodeNo);
    const auto isHere = [&](const ArchiveRecord& archive) {
        return archive.archiveNo != 0 && archive.nodeNo == ownNodeNo;
    };
    return (own && own->nodeType == NodeType::Archive) || std::ranges::any_of(Tables().archives, isHere);
}

void SyncTask::ConfigureServer() {
    setup_.setProjectGuid(Tables().header->projectGuid);
    setup_.setStartTime(static_cast<std::int32_t>(DtDateTimeToUnixTime(Tables().header->startTime)));

    const DeviceOptions given{OwnEnvironment(Tables())};
    NodeServerLineOptions options{.port = given.Integer(setup_.portKey),
                                  .writeTimeout = given.Integer("WriteTimeout"),
                                  .keepAliveTimeout = given.Integer("KeepAliveTimeout", setup_.unsetKeepAlive)};
    setup_.checkServerOptions(0, options);
    server_.Configure(options, [this](std::string_view name, const NodeServerLineOptions& wanted) {
        return OpenLine(setup_.server, frame_.AdmId(), name, wanted);
    });
}

int SyncTask::ConfigurePeers(const Subscription& subscription) {
    const int lineBreakTimeout = DeviceOptions{OwnEnvironment(Tables())}.Integer("LineBreakTimeout");
    const auto optionsFor = [&](int nodeNo, std::string_view environment) {
        const DeviceOptions given{environment};
        DataClientLineOptions options{
            .link = {.port = given.Integer(setup_.portKey),
                     .connectTimeout = given.Integer("ConnectTimeout"),
                     .writeTimeout = given.Integer("WriteTimeout"),
                     .keepAliveTimeout = given.Integer("KeepAliveTimeout", setup_.unsetKeepAlive),
                     .lineBreakTimeout = lineBreakTimeout},
            .subscription = subscription};
        options.subscription.user = &senders_.at(nodeNo);
        setup_.checkClientOptions(0, options);
        return options;
    };
    return peers_->Configure(optionsFor, [this](std::string_view address, const DataClientLineOptions& options) {
        return OpenLine(setup_.client, 0, address, options);
    });
}

void SyncTask::Work(int entry) {
    if (entry == kInputEntry) {
        peers_->Poll();
        AfterPollingPeers();
        return;
    }
    server_.Poll();
    if (server_.line && renewal_.Withheld().empty()) setup_.sendNewData(server_.line->Handle());
    if (archives_) archiveThread_->Wake();
}

// Every pass asks, so that a cycle held up where it stands, or a queue manager that is down, is seen too, though the
// task then gets no work events; the frame journals when the cycle stops and goes on. The connections that are up when
// either begins are woken, and their next fetch ends them; none is woken again until the values have been renewed.
void SyncTask::Woken() {
    if (!setup_.renewedByCycle) return;
    if (renewal_.Look(frame_.CycleIsMoving()) && server_.line) setup_.sendNewData(server_.line->Handle());
}

void SyncTask::OnUserEvent(TaskEvt /*event*/) {
    archive_->Close(CloseReason::Request);
}

int SyncTask::OnFetch(int line, int client, double* packetNo, std::byte** packet, bool allData, void* task) {
    SyncTask& self = *static_cast<SyncTask*>(task);
    return FailOnException([&] {
        const std::string name = self.setup_.clientName(line, client);
        if (const std::string_view withheld = self.renewal_.Withheld(); !withheld.empty()) {
            LogPrintf(kLogInfo, "%s: %s, the connection is ended\n", name, withheld);
            *packet = nullptr;
            return -1;
        }
        return self.own_->Fetch(name, *packetNo, allData, packet);
    });
}

int SyncTask::OnPacket(int line, int /*client*/, ByteView packet, void* sender) {
    const Sender& from = *static_cast<const Sender*>(sender);
    return FailOnException([&] { return from.task->Receive(from, line, packet, Received::History) ? 0 : -1; });
}

int SyncTask::OnState(int line, int /*client*/, ByteView packet, void* sender) {
    const Sender& from = *static_cast<const Sender*>(sender);
    return FailOnException([&] { return from.task->Receive(from, line, packet, Received::PresentState) ? 0 : -1; });
}

void SyncTask::OnStarted(int line, bool sameRun, void* sender) {
    FailOnException([&] {
        SyncTask& self = *static_cast<const Sender*>(sender)->task;
        self.replay_.Started(line, sameRun);
        self.Started(line, sameRun);
    });
}

void SyncTask::OnVouched(int line, double vouchedAt, void* sender) {
    FailOnException([&] { static_cast<const Sender*>(sender)->task->Vouched(line, vouchedAt); });
}

// The present state that a restarted archiving node asks for first is no history: it was archived as it came, and
// what changed since comes again in the history that follows.
bool SyncTask::Receive(const Sender& sender, int line, ByteView packet, Received what) {
    const std::string peerName = setup_.peerName(line, 0);
    const RecordKind& kind = setup_.records;
    TracePacket(kind, peerName, "Recv", packet);

    // A refused packet comes again, so it must be refused before it is archived.
    const std::string prefix = StrPrintf("%s: ", peerName);
    if (!history_.Open(kLogTrace, prefix)) return false;

    Bytes admitted;
    int others = 0;
    // A record that this configuration has no owner for yet may be new on a sender that has switched first: it goes
    // into HISTORY and the archive as it comes, though no value of it is kept here.
    const auto isPeers = [&](int number) {
        if (!IsPeersRecord(number)) return false;
        const std::optional<int> owner = setup_.records.ownerOf(Tables(), number);
        const bool theirs = !setup_.fromOwnerOnly || !owner || *owner == sender.nodeNo;
        others += theirs ? 0 : 1;
        return theirs;
    };
    const int count = FilterPacket(kind, packet, isPeers, admitted);
    if (others > 0) {
        LogPrintf(kLogDebug, "%sPacket %.f: %d %s of other nodes than the sender's dropped, %lld so far\n", prefix,
                  HeaderOf(admitted).packetNo, others, kind.plural, refused_ += others);
    }
    if (archives_ && what == Received::History) archive_->WritePeers(admitted);
    if (count == 0) LogPrintf(kLogDebug, "%sPacket has no %s, skipped\n", prefix, kind.plural);

    // The history of a break that comes after the present state is archived, and is no present value.
    Bytes current;
    const int shown = count > 0 ? replay_.Sift(line, admitted, current) : 0;
    if (shown < count) {
        LogPrintf(kLogDebug, "%sPacket %.f is history: %d of its %d %s are older than those shown\n", prefix,
                  HeaderOf(admitted).packetNo, count - shown, count, kind.plural);
    }
    // Publish holds what the work step takes, so the wait for room in HISTORY comes before it.
    if (shown > 0) history_.AwaitRoom(current.size());
    Publish(line, sender.nodeNo, current.empty() ? std::span{admitted} : std::span{current}, [&] {
        if (shown > 0) history_.Put(current, prefix);
    });
    return true;
}

// What would overwrite this node's own is kept out whatever the sender.
bool SyncTask::IsPeersRecord(int number) const {
    if (number == 0) return setup_.records.sharesRecordZero;
    const std::optional<int> owner = setup_.records.ownerOf(Tables(), number);
    return !owner || !IsOwnNode(*Tables().header, *owner);
}

void SyncTask::Dump() {
    LogPrintf(kLogRuntime, "Server: %s, port %d/tcp, %s %d, state %s\n", server_.kName, server_.options.port,
              setup_.records.plural, OwnCount(), server_.StateText());
    server_.DumpOptions();
    for (const int number : own_->Numbers()) DumpOwnRecord(number);
    peers_->ForEach([this](const Peer& peer) { DumpPeer(peer); });
    archive_->Dump();
}

void SyncTask::DumpPeer(const Peer& peer) const {
    const NodeClientLineOptions& link = peer.options.link;
    LogPrintf(kLogRuntime, "Node %d: %s, %s, port %d/tcp, %sstate %s\n", peer.nodeNo, peer.name, peer.address,
              link.port, PeerDetails(peer), peer.StateText());
    LogPrintf(kLogRuntime, "  Options: CTM=%d, WTM=%d, KATM=%d, LBTM=%d\n", link.connectTimeout, link.writeTimeout,
              link.keepAliveTimeout, link.lineBreakTimeout);
    DumpPeerRecords(peer);
}

}  // namespace velmora
