// The exchange of points. Beside what every synchronisation task does, it keeps the last value of each peer's point,
// and in every cycle either copies that into the table or marks the point as cut off from its node. What it kept
// stands for the present only once the peer has sent on the connection that is up, and only while what the peer
// vouches for is no older than the keep-alive: a link that delivers late is cut off as much as one that is silent.
#pragma once

#include <array>

#include "core/time/date_time.h"
#include "drivers/common/line_table.h"
#include "runtime/link/sync/peer_connection.h"
#include "runtime/link/sync/sync_task.h"

namespace velmora {

class PointSync final : public SyncTask {
public:
    explicit PointSync(const TaskFrame& frame);
    ~PointSync() override;

    bool Open() override;

private:
    using ReceivedPoint = std::optional<PointRuntime>;
    // Whose point a number is, and which point.
    struct Origin {
        int nodeNo = 0;
        std::int32_t pointId = 0;
        bool operator==(const Origin&) const = default;
    };

    void Prepare(const Subscription& subscription) override;
    void Summarize(int peerCount) const override;
    void AfterPollingPeers() override;
    void Publish(int line, int senderNo, std::span<std::byte> packet,
                 const std::function<void()>& putIntoHistory) override;
    void Started(int line, bool sameRun) override;
    void Vouched(int line, double vouchedAt) override;
    void DumpOwnRecord(int pointNo) const override;
    std::string PeerDetails(const Peer& peer) const override;
    void DumpPeerRecords(const Peer& peer) const override;

    using Connection = PeerConnection;

    const Connection* ConnectionOf(int line) const {
        return line >= 0 && line < std::ssize(connections_) ? &connections_[line] : nullptr;
    }
    Connection* ConnectionOf(int line) {
        return std::as_const(*this).ConnectionOf(line) ? &connections_[line] : nullptr;
    }
    bool IsCurrent(const Peer& peer);
    bool KeepsUp(const Peer& peer, Connection& connection) const;
    void Refresh(std::span<const int> points, bool current) const;

    std::vector<std::vector<int>> inputs_;           // the points of every other node, by its number
    mutable std::mutex receivedMutex_;               // of these two
    std::vector<ReceivedPoint> received_;            // by point number
    std::vector<std::optional<Origin>> origins_;     // by point number, as of the last configuration
    std::array<Connection, kMaxLines> connections_;  // by line of the data client
};

}  // namespace velmora
