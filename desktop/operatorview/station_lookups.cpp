#include "desktop/operatorview/station_lookups.h"

namespace velmora {

StationLookups& Lookups() {
    static StationLookups lookups;
    return lookups;
}

void StationLookups::Build(const TablePointers& tables) {
    pointRows_.clear();
    anyPointRows_.clear();
    archiveRows_.clear();
    devicesOfPoint_.clear();
    for (std::size_t row = 1; row < tables.points.size(); ++row) {
        const PointRecord& point = tables.points[row];
        anyPointRows_.try_emplace(point.pointId, static_cast<int>(row));
        if (point.pointNo != 0) pointRows_.try_emplace(point.pointId, static_cast<int>(row));
    }
    for (std::size_t row = 1; row < tables.archives.size(); ++row) {
        archiveRows_.try_emplace(tables.archives[row].archiveId, static_cast<int>(row));
    }
    for (std::size_t row = 1; row < tables.devices.size(); ++row) {
        const DeviceRecord& device = tables.devices[row];
        if (device.deviceNo != 0 && device.pointNo > 0)
            devicesOfPoint_[device.pointNo].push_back(static_cast<int>(row));
    }
}

std::span<const int> StationLookups::DevicesOfPoint(int pointRow) const {
    const auto found = devicesOfPoint_.find(pointRow);
    return found == devicesOfPoint_.end() ? std::span<const int>{} : std::span<const int>{found->second};
}

int StationLookups::Find(const std::unordered_map<std::int32_t, int>& rows, std::int32_t id) {
    const auto found = rows.find(id);
    return found == rows.end() ? 0 : found->second;
}

}  // namespace velmora
