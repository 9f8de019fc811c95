#include "desktop/viewers/trendarchive/table/trend_grid_source.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "desktop/trends/views/trend_channels.h"
#include "desktop/trends/views/trend_view.h"

namespace velmora {
namespace {

// A channel's samples in logical order without the modulo of the ring on every step.
class SampleCursor {
public:
    explicit SampleCursor(const TTrendServerChannel* channel) {
        if (channel == nullptr) return;
        slots_ = channel->Slots();
        count_ = channel->Count();
        head_ = channel->Head();
        SkipNotFinite();
    }

    bool AtEnd() const { return index_ >= count_; }
    double Time() const { return time_; }
    std::int32_t Index() const { return index_; }
    void Next() {
        ++index_;
        SkipNotFinite();
    }

private:
    // A sample without a usable time would hold the merge in place.
    void SkipNotFinite() {
        for (; index_ < count_; ++index_) {
            std::size_t slot = static_cast<std::size_t>(head_) + static_cast<std::size_t>(index_);
            if (slot >= slots_.size()) slot -= slots_.size();
            time_ = slots_[slot].Time;
            if (std::isfinite(time_)) return;
        }
    }

    std::span<const TrendValueSample> slots_;
    std::int32_t count_ = 0;
    std::int32_t head_ = 0;
    std::int32_t index_ = 0;
    double time_ = 0;
};

}  // namespace

void TTrendGridSource::Rebuild() {
    std::vector<TTrendServerChannel*> channels;
    if (view_ != nullptr) {
        const TTrendViewChannels& viewChannels = view_->Channels();
        for (int i = 0; i < viewChannels.Count(); ++i) channels.push_back(viewChannels[i].ServerChannel());
    }
    Rebuild(channels);
}

void TTrendGridSource::Rebuild(std::span<TTrendServerChannel* const> channels) {
    ++rebuilds_;
    times_.clear();
    columns_.assign(channels.size(), {});
    std::vector<SampleCursor> cursors;
    cursors.reserve(channels.size());
    std::size_t largest = 0;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        columns_[k].channel = channels[k];
        cursors.emplace_back(channels[k]);
        if (channels[k] == nullptr) continue;
        const auto count = static_cast<std::size_t>(channels[k]->Count());
        columns_[k].rows.reserve(count);
        columns_[k].samples.reserve(count);
        largest = std::max(largest, count);
    }
    times_.reserve(largest);

    for (;;) {
        double earliest = std::numeric_limits<double>::infinity();
        for (const SampleCursor& cursor : cursors)
            if (!cursor.AtEnd() && cursor.Time() < earliest) earliest = cursor.Time();
        if (earliest == std::numeric_limits<double>::infinity()) break;
        const auto row = static_cast<std::int32_t>(times_.size());
        times_.push_back(earliest);
        for (std::size_t k = 0; k < cursors.size(); ++k) {
            SampleCursor& cursor = cursors[k];
            if (cursor.AtEnd() || cursor.Time() != earliest) continue;
            columns_[k].rows.push_back(row);
            columns_[k].samples.push_back(cursor.Index());
            cursor.Next();
        }
    }
}

void TTrendGridSource::Clear() {
    times_.clear();
    columns_.clear();
}

const TrendValueSample* TTrendGridSource::Sample(int row, int channel) const {
    if (channel < 0 || channel >= ChannelCount() || row < 0 || row >= RowCount()) return nullptr;
    const Column& column = columns_[static_cast<std::size_t>(channel)];
    const auto found = std::ranges::lower_bound(column.rows, row);
    if (found == column.rows.end() || *found != row) return nullptr;
    const std::int32_t index = column.samples[static_cast<std::size_t>(found - column.rows.begin())];
    // The ring may have been refilled or moved on since the rebuild.
    if (index >= column.channel->Count()) return nullptr;
    const TrendValueSample& sample = column.channel->GetSample(index);
    return sample.Time == times_[static_cast<std::size_t>(row)] ? &sample : nullptr;
}

bool TTrendGridSource::FollowsView() const {
    if (view_ == nullptr) return true;
    const TTrendViewChannels& channels = view_->Channels();
    if (std::cmp_not_equal(channels.Count(), columns_.size())) return false;
    for (int i = 0; i < channels.Count(); ++i)
        if (channels[i].ServerChannel() != columns_[static_cast<std::size_t>(i)].channel) return false;
    return true;
}

}  // namespace velmora
