// What the data library makes of a point's records: its OPC quality and value type, and its item properties.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/records/device.h"
#include "core/records/point.h"
#include "opc/interfaces/types.h"

namespace velmora {

std::uint16_t PointVarType(TBasicType type);
std::int32_t PointQuality(PointStatusWord status, double time);

struct ItemProperty {
    std::uint32_t id;
    std::string_view description;
    std::uint16_t varType;
};

// In the order in which clients get them; 7 and 8 come last.
std::span<const ItemProperty> ItemPropertyTable();
int ItemPropertyIndex(std::uint32_t id);

// The value of one property of a point; false for an ID not in the table. `device` may be null.
bool PointPropertyValue(std::uint32_t id, const PointRecord& point, const PointRuntime& runtime,
                        const DeviceRecord* device, Variant& value);

}  // namespace velmora
