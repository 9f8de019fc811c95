// What nodesync and tasksignal are made of: it serves the node's records to its peers, takes theirs into HISTORY, and
// archives both. The drivers call back on their own threads, so a derived task calls CloseLines in its destructor.
#pragma once

#include <atomic>
#include <optional>

#include "drivers/common/line_table.h"
#include "runtime/link/drivers/line_options.h"
#include "runtime/link/lines/driver_line.h"
#include "runtime/link/lines/node_line_set.h"
#include "runtime/link/queues/history_writer.h"
#include "runtime/link/queues/writer_watch.h"
#include "runtime/link/sync/archive_thread.h"
#include "runtime/link/sync/own_records.h"
#include "runtime/link/sync/replay_guard.h"
#include "runtime/link/sync/resume_file.h"
#include "runtime/tasks/frame/task_frame.h"

namespace velmora {

// A task's kind of record, and the exports of its server and client driver.
struct SyncSetup {
    const RecordKind& records;
    std::unique_ptr<ArchiveWriter> (*makeArchive)(const TablePointers& tables);
    std::string_view portKey;
    int unsetKeepAlive = 0;  // the KeepAliveTimeout of a node that has no such key

    LineFunctions<NodeServerLineOptions> server;
    int (*checkServerOptions)(int line, NodeServerLineOptions& options);
    std::string (*clientName)(int line, int client);
    int (*sendNewData)(int line);
    void (*setProjectGuid)(std::string_view guid);
    int (*setStartTime)(int startTime);
    GetPacketProc (*setGetPacketProc)(GetPacketProc procedure, void* user);
    FreePacketProc (*setFreePacketProc)(FreePacketProc procedure, void* user);

    LineFunctions<DataClientLineOptions> client;
    int (*checkClientOptions)(int line, DataClientLineOptions& options);
    std::string (*peerName)(int line, int client);
    bool stateOnReturn = false;  // `Subscription::stateOnReturn`
    // The records are values that the work cycle renews, through the POINTS queue. While the cycle stands still or the
    // queue manager is down the server vouches for none of them: it ends its connections and sends nothing on those
    // that come, so that the peers mark the values as cut off, as they do after a break of the link, until they are
    // renewed.
    bool renewedByCycle = false;
    // Each record belongs to one node, and a peer's packet is taken only for the records of that peer.
    bool fromOwnerOnly = false;
};

TaskProfile SyncTaskProfile(std::string_view name, std::string_view version, int clientTaskId, int serverTaskId,
                            TableFlags recordTable);

class SyncTask : public Task {
public:
    bool Open() override;
    bool Registered() override;
    void BeforeConfigure() override;
    void Configure(const Reload& reload) override;
    void Work(int entry) override;
    void Woken() override;
    void OnUserEvent(TaskEvt event) override;
    void Dump() override;

protected:
    using Peers = PeerLines<DriverLine<DataClientLineOptions>, DataClientLineOptions>;
    using Peer = Peers::Peer;

    SyncTask(const TaskFrame& frame, const SyncSetup& setup) : frame_{frame}, setup_{setup} {}
    void CloseLines();

    const TablePointers& Tables() const { return frame_.Tables(); }
    const Peers& PeerNodes() const { return *peers_; }
    std::size_t OwnCount() const { return own_->Numbers().size(); }
    // From Prepare: the line to the peer is opened anew, and asks for the present state first.
    void ReopenPeer(int nodeNo) { peers_->Reopen(nodeNo); }

    // The steps of a configuration pass before and after the lines follow it.
    virtual void Prepare(const Subscription& subscription) = 0;
    virtual void Summarize(int peerCount) const = 0;

    virtual void AfterPollingPeers() {}

    // On a line's thread: the client line it came on, the number of the node that sent it (0 where the driver does not
    // tell), the peer's records of the packet that are newer than those shown, which the call puts into HISTORY as
    // they then stand, and the call.
    virtual void Publish(int /*line*/, int /*senderNo*/, std::span<std::byte> /*packet*/,
                         const std::function<void()>& putIntoHistory) {
        putIntoHistory();
    }
    // For records that this task makes of its own; the packet keeps its node field.
    void PutIntoHistory(std::span<std::byte> packet) { history_.Put(packet); }
    // On a line's thread, before it asks for packets: a connection to a peer has started.
    virtual void Started(int /*line*/, bool /*sameRun*/) {}
    // On a line's thread: the peer vouches that it had sent, by its own time `vouchedAt`, all that its queue held.
    virtual void Vouched(int /*line*/, double /*vouchedAt*/) {}

    virtual void DumpOwnRecord(int number) const = 0;
    virtual std::string PeerDetails(const Peer& /*peer*/) const { return {}; }  // in its line of the dump
    virtual void DumpPeerRecords(const Peer& /*peer*/) const {}

private:
    // The user value of the line to a peer, so that its callbacks know whose packets they are given; senders_ holds one
    // for every node number.
    struct Sender {
        SyncTask* task = nullptr;
        int nodeNo = 0;
    };

    static int OnFetch(int line, int client, double* packetNo, std::byte** packet, bool allData, void* task);
    static int OnPacket(int line, int client, ByteView packet, void* sender);
    static int OnState(int line, int client, ByteView packet, void* sender);
    static void OnStarted(int line, bool sameRun, void* sender);
    static void OnVouched(int line, double vouchedAt, void* sender);

    bool StartArchive();
    void ReadArchiveOptions();
    bool IsArchiveNode() const;
    void ConfigureServer();
    int ConfigurePeers(const Subscription& subscription);
    enum class Received { History, PresentState };
    bool Receive(const Sender& sender, int line, ByteView packet, Received what);
    bool IsPeersRecord(int number) const;
    void DumpPeer(const Peer& peer) const;

    const TaskFrame& frame_;
    const SyncSetup& setup_;
    std::atomic<bool> archives_ = false;
    RenewalWatch renewal_{frame_.Tables()};
    std::unique_ptr<ArchiveWriter> archive_;
    std::optional<ResumeFile> resumeMarks_;
    std::optional<ArchiveThread> archiveThread_;
    HistoryWriter history_{frame_.Tables()};
    ReplayGuard replay_{setup_.records, kMaxLines};
    std::optional<OwnRecords> own_;
    ListeningLine<DriverLine<NodeServerLineOptions>, NodeServerLineOptions> server_;
    std::optional<Peers> peers_;
    std::vector<Sender> senders_;         // by node number
    std::atomic<long long> refused_ = 0;  // records of other nodes than their sender's
};

}  // namespace velmora
