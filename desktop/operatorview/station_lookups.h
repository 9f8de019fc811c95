// The hashes through which the station finds rows by ID, built again at each configuration load: a point by its
// POINT_ID, an archive by its ARCHIVE_ID and the devices that name a point. The first matching row wins.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/shm/segment.h"

namespace velmora {

inline constexpr int kDevicePathDepth = 32;

class StationLookups {
public:
    void Build(const TablePointers& tables);

    // Rows in use only; 0 when there is none.
    int FindPoint(std::int32_t pointId) const { return Find(pointRows_, pointId); }
    // Free slots too, whose POINT_NO is 0.
    int FindPointInAnyRow(std::int32_t pointId) const { return Find(anyPointRows_, pointId); }
    int FindArchive(std::int32_t archiveId) const { return Find(archiveRows_, archiveId); }
    // The DEVICES rows whose POINT_NO names the point row.
    std::span<const int> DevicesOfPoint(int pointRow) const;

private:
    static int Find(const std::unordered_map<std::int32_t, int>& rows, std::int32_t id);

    std::unordered_map<std::int32_t, int> pointRows_;
    std::unordered_map<std::int32_t, int> anyPointRows_;
    std::unordered_map<std::int32_t, int> archiveRows_;
    std::unordered_map<int, std::vector<int>> devicesOfPoint_;
};

StationLookups& Lookups();

}  // namespace velmora
