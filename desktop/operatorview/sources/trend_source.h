// The operator station's live trend server. The station feeds each new point value of a cycle to the channel of its
// point; this server describes the channels from the attached runtime's POINTS table, through an index by POINT_ID
// that every configuration load rebuilds (the first row of an id wins). Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/shm/segment.h"
#include "desktop/trends/servers/trend_server.h"

namespace velmora {

class TMsTrendServer : public TCustomTrendServer {
    VELMORA_CLASS(TMsTrendServer, TCustomTrendServer)

    // A channel holds 20 minutes of cycle samples.
    static constexpr std::int32_t kSampleMilliseconds = 1200000;

    // The runtime's tables, which the station keeps alive, and the node's cycle. Rebuilds the index, sets the
    // default capacity of new channels and describes every channel again (UpdateAllChannels).
    void ConfigurationLoaded(const TablePointers* tables, int cycleMilliseconds);
    // Inside one bracket of the server (notices 18 and 19), every channel from its point's row.
    void UpdateAllChannels();

    // The row number of the point, or 0.
    int PointRow(std::int32_t pointId) const;
    // For the feed of a cycle: after MapChannels, the channel of a point row, or null. Valid until a channel is
    // added or deleted, or its point changes.
    void MapChannels();
    TTrendServerChannel* ChannelOfRow(int pointRow) const {
        return pointRow > 0 && static_cast<std::size_t>(pointRow) < rowChannels_.size() ? rowChannels_[pointRow]
                                                                                        : nullptr;
    }

protected:
    // Fills the channel from its point's row; a channel whose point is not configured keeps its values.
    void ChannelChanged(TTrendServerChannel& channel) override;

private:
    std::span<const PointRecord> points_;
    std::unordered_map<std::int32_t, int> rowOfPoint_;
    std::vector<TTrendServerChannel*> rowChannels_;
    std::vector<int> mappedRows_;
};

}  // namespace velmora
