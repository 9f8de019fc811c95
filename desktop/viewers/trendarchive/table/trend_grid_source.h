// The rows of the trend archive's table: each row one instant, each column one channel of the view. A row refers to
// the samples that the server channels hold at its time; nothing is copied, so a rebuild costs one pass over the
// samples and a few bytes a sample. Main thread only, like the channels it reads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "desktop/trends/servers/trend_server.h"

namespace velmora {

class TCustomTrendView;

class TTrendGridSource {
public:
    explicit TTrendGridSource(TCustomTrendView& view) : view_{&view} {}
    // Over the given channels alone (null: a channel without data); for tests and measurements.
    TTrendGridSource() = default;

    // From the view's channels in their order.
    void Rebuild();
    void Rebuild(std::span<TTrendServerChannel* const> channels);
    void Clear();

    int RowCount() const { return static_cast<int>(times_.size()); }
    int ChannelCount() const { return static_cast<int>(columns_.size()); }
    // UTC, in days.
    double RowTime(int row) const { return times_[static_cast<std::size_t>(row)]; }
    // The channel's sample at the row's time, or null; also null where the channel's samples have changed since the
    // rebuild and no longer hold that time, so that a row never shows a value of another instant.
    const TrendValueSample* Sample(int row, int channel) const;
    // Whether the rows were built over the view's present channels, in their order.
    bool FollowsView() const;
    int Rebuilds() const { return rebuilds_; }

private:
    // One channel: the rows that it has a sample in, ascending, and the logical index of that sample.
    struct Column {
        const TTrendServerChannel* channel = nullptr;
        std::vector<std::int32_t> rows;
        std::vector<std::int32_t> samples;
    };

    TCustomTrendView* view_ = nullptr;
    std::vector<double> times_;
    std::vector<Column> columns_;
    int rebuilds_ = 0;
};

}  // namespace velmora
