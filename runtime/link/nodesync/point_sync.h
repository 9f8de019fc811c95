// The exchange of points. Beside what every synchronisation task does, it keeps the last value of each peer's point,
// and in every cycle either copies that into the table or marks the point as cut off from its node.
#pragma once

#include "runtime/link/sync/sync_task.h"

namespace velmora {

class PointSync final : public SyncTask {
public:
    explicit PointSync(const TaskFrame& frame);
    ~PointSync() override;

    bool Open() override;

private:
    using ReceivedPoint = std::optional<PointRuntime>;

    void Prepare(const Subscription& subscription) override;
    void Summarize(int peerCount) const override;
    void AfterPollingPeers() override;
    void Publish(ByteView packet, const std::function<void()>& putIntoHistory) override;
    void DumpOwnRecord(int pointNo) const override;
    std::string PeerDetails(const Peer& peer) const override;
    void DumpPeerRecords(const Peer& peer) const override;

    void Refresh(std::span<const int> points, bool online) const;

    std::vector<std::vector<int>> inputs_;  // the points of every other node, by its number
    mutable std::mutex receivedMutex_;
    std::vector<ReceivedPoint> received_;  // by point number
};

}  // namespace velmora
