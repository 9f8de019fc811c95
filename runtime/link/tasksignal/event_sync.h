// The exchange of events. Beside what every synchronisation task does, it marks a peer's events as cut off from their
// node while what this node shows of them may not be their present state: while the line to the peer has neither
// brought anything nor been vouched for since it came up, or lags behind the peer, as for the peer's points, and while
// the event's source point is cut off here. The mark is the NET_ERROR bit of the record's point status, put into
// HISTORY with the record as it came, so that the queue manager shows it in the table and in the EVENTS queue; it is
// cleared by the owner's first packet, which is its present state, or by its server's TEST that vouches for all it had.
#pragma once

#include <array>
#include <mutex>

#include "drivers/common/line_table.h"
#include "runtime/link/sync/peer_connection.h"
#include "runtime/link/sync/sync_task.h"

namespace velmora {

class EventSync final : public SyncTask {
public:
    explicit EventSync(const TaskFrame& frame);
    ~EventSync() override;

    bool Open() override;

private:
    // What this node last put into HISTORY of a peer's event, and whether it was marked.
    struct Shown {
        std::optional<EventRuntime> record;  // as its owner sent it
        bool marked = true;                  // the load marks every event of another node
    };
    // Whose event a number is, and which event.
    struct Origin {
        int nodeNo = 0;
        std::int32_t eventId = 0;
        bool operator==(const Origin&) const = default;
    };

    void Prepare(const Subscription& subscription) override;
    void Summarize(int peerCount) const override;
    void AfterPollingPeers() override;
    void Publish(int line, int senderNo, std::span<std::byte> packet,
                 const std::function<void()>& putIntoHistory) override;
    void Started(int line, bool sameRun) override;
    void Vouched(int line, double vouchedAt) override;
    void DumpOwnRecord(int eventNo) const override;

    PeerConnection* ConnectionOf(int line) {
        return line >= 0 && line < std::ssize(connections_) ? &connections_[line] : nullptr;
    }
    bool IsCurrent(const Peer& peer);
    bool SourceIsCutOff(int eventNo) const;
    // Puts the records of the events whose mark is to change, in one packet of the peer's.
    void Mark(int nodeNo, std::span<const int> events, bool current);

    std::vector<std::vector<int>> inputs_;               // the events of every other node, by its number
    mutable std::mutex shownMutex_;                      // of the three below
    std::vector<Shown> shown_;                           // by event number
    std::vector<std::optional<Origin>> origins_;         // by event number, as of the last configuration
    std::array<PeerConnection, kMaxLines> connections_;  // by line of the event client
};

}  // namespace velmora
