#include "opc/server/library/point_data.h"

#include <algorithm>
#include <array>

#include "core/points/point_liveness.h"
#include "core/records/device.h"
#include "opc/common/variant_change.h"

namespace velmora {
namespace {

constexpr std::int32_t kQualityGood = 0xC0;
constexpr std::int32_t kQualityLowLimited = 0x01;
constexpr std::int32_t kQualityHighLimited = 0x02;
constexpr std::int32_t kQualityLocalOverride = 0xD8;

struct StatusQuality {
    PointStatus status;
    std::int32_t quality;
};

// A live value that is out of its range or too steep: the first that holds gives the quality.
constexpr StatusQuality kRangeQualities[] = {
    {PointStatus::ShortCircuit, 0x56},
    {PointStatus::SensorBreak, 0x55},
    {PointStatus::Gradient, 0x50},
};

constexpr PointStatusWord kLowLimits = PointStatus::LL | PointStatus::L | PointStatus::LLL;
constexpr PointStatusWord kHighLimits = PointStatus::H | PointStatus::HH | PointStatus::HHH;

// Every status bit of a live point that makes a quality other than plain good.
constexpr PointStatusWord kQualityBits = [] {
    PointStatusWord bits = kLowLimits | kHighLimits | PointStatus::Simulated;
    for (const StatusQuality& range : kRangeQualities) bits.Set(range.status);
    return bits;
}();

constexpr auto kProperties = std::to_array<ItemProperty>({
    {1, "Item Canonical Data Type", VT_I2},
    {2, "Item Value", VT_R8},
    {3, "Item Quality", VT_I2},
    {4, "Item Timestamp", VT_DATE},
    {5, "Item Access Rights", VT_I4},
    {6, "Server Scan Rate", VT_R4},
    {100, "EU Units", VT_BSTR},
    {101, "Item Description", VT_BSTR},
    {102, "High EU", VT_R8},
    {103, "Low EU", VT_R8},
    {104, "High Instrument Range", VT_R8},
    {105, "Low Instrument Range", VT_R8},
    {306, "Deadband", VT_R8},
    {307, "HiHi Limit", VT_R8},
    {308, "Hi Limit", VT_R8},
    {309, "Lo Limit", VT_R8},
    {310, "LoLo Limit", VT_R8},
    {311, "Rate of Change Limit", VT_R8},
    {7, "Item EU Type", VT_I4},
    {8, "Item EU Info", VT_ARRAY},
});

constexpr std::int32_t kAccessReadWrite = 3;
constexpr float kScanRate = 100;

bool IsAnalog(std::uint16_t type) {
    return type == VT_I2 || type == VT_I4 || type == VT_R4 || type == VT_R8;
}

}  // namespace

std::uint16_t PointVarType(TBasicType type) {
    switch (type) {
        case TBasicType::Bool: return VT_BOOL;
        case TBasicType::Dint: return VT_I4;
        case TBasicType::Lreal: return VT_R8;
        case TBasicType::Int: return VT_I2;
        case TBasicType::Real: return VT_R4;
        case TBasicType::Time: return VT_R8;
        case TBasicType::DateAndTime: return VT_DATE;
        default: return VT_ERROR;
    }
}

std::int32_t PointQuality(PointStatusWord status, double time) {
    // What a value that is not live shows is the node's, shared by every port.
    const PointLiveness liveness = PointLivenessOf(status, time);
    if (!liveness.Live()) return liveness.opcQuality;
    if (!status.HasAny(kQualityBits)) return kQualityGood;
    for (const StatusQuality& range : kRangeQualities) {
        if (status.Has(range.status)) return range.quality;
    }
    std::int32_t quality = kQualityGood;
    if (status.HasAny(kLowLimits)) {
        quality |= kQualityLowLimited;
    } else if (status.HasAny(kHighLimits)) {
        quality |= kQualityHighLimited;
    }
    if (status.Has(PointStatus::Simulated)) quality |= kQualityLocalOverride;
    return quality;
}

std::span<const ItemProperty> ItemPropertyTable() {
    return kProperties;
}

int ItemPropertyIndex(std::uint32_t id) {
    const auto found = std::ranges::find(kProperties, id, &ItemProperty::id);
    return found == kProperties.end() ? -1 : static_cast<int>(found - kProperties.begin());
}

bool PointPropertyValue(std::uint32_t id, const PointRecord& point, const PointRuntime& runtime,
                        const DeviceRecord* device, Variant& value) {
    const int index = ItemPropertyIndex(id);
    if (index < 0) return false;
    const std::uint16_t type = PointVarType(point.daType);
    switch (id) {
        case 1: value = static_cast<std::int32_t>(type); break;
        case 2: value = runtime.value; break;
        case 3: value = PointQuality(runtime.status, runtime.time); break;
        case 4: value = VarDate{runtime.time}; break;
        case 5: value = kAccessReadWrite; break;
        case 6: value = kScanRate; break;
        case 7: value = IsAnalog(type) ? 1 : type == VT_BOOL ? 2 : 0; break;
        case 8:
            if (IsAnalog(type)) value = VarArray{Variant{point.euMin}, Variant{point.euMax}};
            if (type == VT_BOOL) value = VarArray{Variant{"true"}, Variant{"false"}};
            return true;
        case 100: value = std::string{point.euUnits.View()}; break;
        case 101: value = std::string{point.description.View()}; break;
        case 102: value = point.euMax; break;
        case 103: value = point.euMin; break;
        case 104: value = device != nullptr ? device->irMax : 0.0; break;
        case 105: value = device != nullptr ? device->irMin : 0.0; break;
        case 306: value = point.euDeadband; break;
        case 307: value = point.hhLimit; break;
        case 308: value = point.hLimit; break;
        case 309: value = point.lLimit; break;
        case 310: value = point.llLimit; break;
        case 311: value = point.euGrLimit; break;
        default: break;
    }
    Variant converted;
    if (Succeeded(VariantChangeType(value, kProperties[static_cast<std::size_t>(index)].varType, converted))) {
        value = converted;
    }
    return true;
}

}  // namespace velmora
