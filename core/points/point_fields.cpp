#include "core/points/point_fields.h"

#include <array>

namespace velmora {
namespace {

struct Point {
    const PointRecord& config;
    const PointRuntime& runtime;
};

struct Field {
    PointFieldId id{};
    TBasicType type = TBasicType::None;
    double (*read)(Point) = nullptr;
    int access = kPointFieldRead;
};

// Bit masks are DINTs too, so their top bit reads as the sign.
double AsDint(std::uint32_t bits) {
    return static_cast<std::int32_t>(bits);
}

double StatFalseWord(Point p) {
    constexpr int kClearRulesShift = 16;
    return AsDint(p.config.statFalseSet.Bits() | std::uint32_t{p.config.statFalseClr.Bits()} << kClearRulesShift);
}

// A column of the configuration record.
#define COLUMN(name) [](Point p) { return static_cast<double>(p.config.name); }

using enum TBasicType;

constexpr Field kFields[] = {
    {POINT_FIELD_POINT_NO, Dint, COLUMN(pointNo)},
    {POINT_FIELD_POINT_ID, Dint, COLUMN(pointId)},
    {POINT_FIELD_IDNO, Dint, COLUMN(idno)},
    {POINT_FIELD_IO_TYPE, Dint, COLUMN(ioType)},
    {POINT_FIELD_DA_TYPE, Dint, COLUMN(daType)},
    {POINT_FIELD_FLAGS, Dint, [](Point p) { return AsDint(p.config.flags.Bits()); }},
    {POINT_FIELD_NODE_NO, Dint, COLUMN(nodeNo)},
    {POINT_FIELD_DEVICE_NO, Dint, COLUMN(deviceNo)},
    {POINT_FIELD_EU_MIN, Lreal, COLUMN(euMin)},
    {POINT_FIELD_EU_MAX, Lreal, COLUMN(euMax)},
    {POINT_FIELD_START_VALUE, Lreal, COLUMN(startValue)},
    {POINT_FIELD_GR_LIMIT, Lreal, COLUMN(grLimit)},
    {POINT_FIELD_DEADBAND, Lreal, COLUMN(deadband)},
    {POINT_FIELD_ZONE_OB, Lreal, COLUMN(zoneOb)},
    {POINT_FIELD_ZONE_KZ, Lreal, COLUMN(zoneKz)},
    {POINT_FIELD_INFO_LEVEL, Dint, COLUMN(infoLevel)},
    {POINT_FIELD_HHH_LIMIT, Lreal, COLUMN(hhhLimit)},
    {POINT_FIELD_HH_LIMIT, Lreal, COLUMN(hhLimit)},
    {POINT_FIELD_H_LIMIT, Lreal, COLUMN(hLimit)},
    {POINT_FIELD_NH_LIMIT, Lreal, COLUMN(nhLimit)},
    {POINT_FIELD_NL_LIMIT, Lreal, COLUMN(nlLimit)},
    {POINT_FIELD_L_LIMIT, Lreal, COLUMN(lLimit)},
    {POINT_FIELD_LL_LIMIT, Lreal, COLUMN(llLimit)},
    {POINT_FIELD_LLL_LIMIT, Lreal, COLUMN(lllLimit)},
    {POINT_FIELD_STAT_FALSE, Dint, StatFalseWord},
    {POINT_FIELD_STAT_CONTROL, Dint, [](Point p) { return AsDint(p.config.statControl.Bits()); }},
    {POINT_FIELD_GRANT_LEVEL, Dint, COLUMN(grantLevel)},
    {POINT_FIELD_GRANT_MASK, Dint, [](Point p) { return AsDint(p.config.grantMask); }},
    {POINT_FIELD_NAME, String},
    {POINT_FIELD_DESCRIPTION, String},
    {POINT_FIELD_AGGR_NO, Dint, COLUMN(aggrNo)},
    {POINT_FIELD_EU_UNITS, String},
    {POINT_FIELD_EU_FORMAT, String},
    {POINT_FIELD_STATUS, Dint, [](Point p) { return AsDint(p.runtime.status.Bits()); }, kPointFieldReadWrite},
    {POINT_FIELD_VALUE, Lreal, [](Point p) { return p.runtime.value; }, kPointFieldReadWrite},
    {POINT_FIELD_TIME_STAMP, DateAndTime, [](Point p) { return p.runtime.time; }},
    {POINT_FIELD_EU_GR_LIMIT, Lreal, COLUMN(euGrLimit)},
    {POINT_FIELD_EU_DEADBAND, Lreal, COLUMN(euDeadband)},
    {POINT_FIELD_EU_ZONE_OB, Lreal, COLUMN(euZoneOb)},
    {POINT_FIELD_EU_ZONE_KZ, Lreal, COLUMN(euZoneKz)},
    {POINT_FIELD_ARCHIVED, Dint, COLUMN(flags.Has(PointFlags::Archive))},
    {POINT_FIELD_RETAINED, Dint, COLUMN(fDboper)},
    {POINT_FIELD_ZONE_AL, Lreal, COLUMN(zoneAl)},
    {POINT_FIELD_EU_ZONE_AL, Lreal, COLUMN(euZoneAl)},
    {POINT_FIELD_OUTPUT_DEVICE, Dint},
    {POINT_FIELD_SERVER_TX, Dint},
    {POINT_FIELD_SERVER_RX, Dint},
};

#undef COLUMN

constexpr auto kFieldsById = [] {
    std::array<const Field*, POINT_FIELD_SERVER_RX + 1> byId{};
    for (const Field& field : kFields) byId[field.id] = &field;
    return byId;
}();

const Field* FindField(int id) {
    return id >= 0 && id < std::ssize(kFieldsById) ? kFieldsById[static_cast<std::size_t>(id)] : nullptr;
}

}  // namespace

int ShmGetPointFieldType(int id) {
    const Field* field = FindField(id);
    return field ? Underlying(field->type) : -1;
}

int ShmGetPointFieldAccess(int id) {
    const Field* field = FindField(id);
    return field ? field->access : -1;
}

int ShmGetPointFieldValue(const PointRecord& point, const PointRuntime& runtime, int id, double& value) {
    const Field* field = FindField(id);
    if (!field || !field->read) return -1;
    value = field->read({point, runtime});
    return Underlying(field->type);
}

}  // namespace velmora
