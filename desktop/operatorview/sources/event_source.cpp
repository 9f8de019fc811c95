#include "desktop/operatorview/sources/event_source.h"

#include "core/points/display_defaults.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

// A text column of a row; empty for row 0 and for a number outside the table.
template <class Record, class Text>
std::string TextOf(std::span<const Record> table, std::int32_t index, Text Record::*column) {
    if (index < 1 || static_cast<std::size_t>(index) >= table.size()) return {};
    return (table[index].*column).Str();
}

}  // namespace

VELMORA_DESCRIBE(TMsEventServer) {}

TMsEventServer::TMsEventServer() {
    Events().SetMaxCount(kEventCount);
}

void TMsEventServer::ConfigurationLoaded(const TablePointers* tables) {
    if (tables == nullptr) {
        nodes_ = {};
        points_ = {};
        users_ = {};
        severities_ = {};
        statusBits_ = {};
        return;
    }
    nodes_ = tables->nodes;
    points_ = tables->points;
    users_ = tables->users;
    severities_ = tables->severities;
    statusBits_ = tables->statusBits;
}

std::string TMsEventServer::GetNodeName(std::int32_t nodeIndex) const {
    return TextOf(nodes_, nodeIndex, &NodeRecord::nodeName);
}

std::string TMsEventServer::GetPointFormat(std::int32_t pointIndex) const {
    return TextOf(points_, pointIndex, &PointRecord::euFormat);
}

std::string TMsEventServer::GetPointUnits(std::int32_t pointIndex) const {
    return TextOf(points_, pointIndex, &PointRecord::euUnits);
}

std::string TMsEventServer::GetPointName(std::int32_t pointIndex) const {
    return TextOf(points_, pointIndex, &PointRecord::pointName);
}

std::string TMsEventServer::GetUserName(std::int32_t userIndex) const {
    return TextOf(users_, userIndex, &UserRecord::userName);
}

std::string TMsEventServer::GetSeverityName(std::int32_t severity) const {
    return std::string{ShmGetSeverityName(severity, severities_)};
}

std::string TMsEventServer::GetStatusText(std::uint32_t status) const {
    return StatusBitsToStr(PointStatusWord{status}, statusBits_);
}

}  // namespace velmora
