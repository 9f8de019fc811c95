// The operator station's live event server: the station adds each new event of a cycle to its list, which keeps the
// last 3000, and this server names the nodes, points, users, severities and statuses of those events from the
// attached runtime's configuration tables. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/shm/segment.h"
#include "desktop/events/list/event_list.h"

namespace velmora {

class TMsEventServer : public TEventServer {
    VELMORA_CLASS(TMsEventServer, TEventServer)

    static constexpr int kEventCount = 3000;

    TMsEventServer();

    // The runtime's tables, which the station keeps alive; set again at every configuration load.
    void ConfigurationLoaded(const TablePointers* tables);

    // By row number, 1 to the table's capacity - 1; any other gives an empty text.
    std::string GetNodeName(std::int32_t nodeIndex) const override;
    std::string GetPointFormat(std::int32_t pointIndex) const override;
    std::string GetPointUnits(std::int32_t pointIndex) const override;
    std::string GetPointName(std::int32_t pointIndex) const override;
    std::string GetUserName(std::int32_t userIndex) const override;
    // Any value: through the node's SEVERITY and STATUS_BITS tables.
    std::string GetSeverityName(std::int32_t severity) const override;
    std::string GetStatusText(std::uint32_t status) const override;

private:
    std::span<const NodeRecord> nodes_;
    std::span<const PointRecord> points_;
    std::span<const UserRecord> users_;
    std::span<const SeverityRecord> severities_;
    std::span<const StatusBitRecord> statusBits_;
};

}  // namespace velmora
