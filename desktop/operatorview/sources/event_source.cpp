#include "desktop/operatorview/sources/event_source.h"

#include "desktop/common/runtime_names/core_binding.h"
#include "platform/components/class_builder.h"
#include "runtime/core/points/display_defaults.h"

namespace velmora {
namespace {

template <class Record>
const Record* RowOf(std::span<const Record> table, std::int32_t index) {
    return index >= 1 && static_cast<std::size_t>(index) < table.size() ? &table[index] : nullptr;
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
    const NodeRecord* const row = RowOf(nodes_, nodeIndex);
    return row != nullptr ? row->nodeName.Str() : std::string{};
}

std::string TMsEventServer::GetPointFormat(std::int32_t pointIndex) const {
    const PointRecord* const row = RowOf(points_, pointIndex);
    return row != nullptr ? row->euFormat.Str() : std::string{};
}

std::string TMsEventServer::GetPointUnits(std::int32_t pointIndex) const {
    const PointRecord* const row = RowOf(points_, pointIndex);
    return row != nullptr ? row->euUnits.Str() : std::string{};
}

std::string TMsEventServer::GetPointName(std::int32_t pointIndex) const {
    const PointRecord* const row = RowOf(points_, pointIndex);
    return row != nullptr ? row->pointName.Str() : std::string{};
}

std::string TMsEventServer::GetUserName(std::int32_t userIndex) const {
    const UserRecord* const row = RowOf(users_, userIndex);
    return row != nullptr ? row->userName.Str() : std::string{};
}

std::string TMsEventServer::GetSeverityName(std::int32_t severity) const {
    return std::string{ShmGetSeverityName(severity, severities_)};
}

std::string TMsEventServer::GetStatusText(std::uint32_t status) const {
    return StatusBitsToStr(PointStatusWord{status}, statusBits_);
}

}  // namespace velmora
