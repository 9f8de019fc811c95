#include "desktop/operatorview/sources/trend_source.h"

#include "platform/components/class_builder.h"

namespace velmora {
namespace {

constexpr std::uint32_t kDataTypeMask = 0xFFFF;

}  // namespace

VELMORA_DESCRIBE(TMsTrendServer) {}

void TMsTrendServer::ConfigurationLoaded(const TablePointers* tables, int cycleMilliseconds) {
    points_ = tables != nullptr ? std::span<const PointRecord>{tables->points} : std::span<const PointRecord>{};
    rowOfPoint_.clear();
    rowOfPoint_.reserve(points_.size());
    for (std::size_t row = 1; row < points_.size(); ++row) {
        rowOfPoint_.try_emplace(points_[row].pointId, static_cast<int>(row));
    }
    mappedRows_.clear();
    rowChannels_.assign(points_.size(), nullptr);
    if (cycleMilliseconds > 0) SetDefMaxDataCount(kSampleMilliseconds / cycleMilliseconds);
    UpdateAllChannels();
}

void TMsTrendServer::UpdateAllChannels() {
    BeginUpdate(kParamsRefreshing);
    try {
        for (const auto& channel : Channels()) ChannelChanged(*channel);
    } catch (...) {
        EndUpdate(kParamsRefreshed);
        throw;
    }
    EndUpdate(kParamsRefreshed);
}

int TMsTrendServer::PointRow(std::int32_t pointId) const {
    const auto found = rowOfPoint_.find(pointId);
    return found == rowOfPoint_.end() ? 0 : found->second;
}

void TMsTrendServer::MapChannels() {
    for (const int row : mappedRows_) rowChannels_[row] = nullptr;
    mappedRows_.clear();
    for (const auto& channel : Channels()) {
        const int row = PointRow(channel->PointId());
        // With two channels of one point, the first one is fed, as a search would find it.
        if (row == 0 || rowChannels_[row] != nullptr) continue;
        rowChannels_[row] = channel.get();
        mappedRows_.push_back(row);
    }
}

void TMsTrendServer::ChannelChanged(TTrendServerChannel& channel) {
    const int row = PointRow(channel.PointId());
    if (row == 0) return;
    const PointRecord& point = points_[row];
    channel.BeginUpdate();
    channel.SetPointName(point.pointName.View());
    channel.SetDescription(point.description.View());
    channel.SetEuUnits(point.euUnits.View());
    channel.SetEuFormat(point.euFormat.View());
    channel.SetDataType(static_cast<std::int16_t>(static_cast<std::uint32_t>(point.daType) & kDataTypeMask));
    channel.SetEuMin(point.euMin);
    channel.SetEuMax(point.euMax);
    channel.SetLLLimit(point.llLimit);
    channel.SetLLimit(point.lLimit);
    channel.SetHHLimit(point.hhLimit);
    channel.SetHLimit(point.hLimit);
    channel.EndUpdate();
}

}  // namespace velmora
