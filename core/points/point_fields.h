// The numbered fields through which programs, tasks and scheme elements read a point without knowing its records.
// Types are reported as TBasicType codes.
#pragma once

#include "core/records/point.h"
#include "platform/os/export.h"

namespace velmora {

// Not a scoped enumeration: control programs compute field numbers and know them by these names.
enum PointFieldId : int {
    POINT_FIELD_POINT_NO = 1,
    POINT_FIELD_POINT_ID = 2,
    POINT_FIELD_IDNO = 3,
    POINT_FIELD_IO_TYPE = 4,
    POINT_FIELD_DA_TYPE = 5,
    POINT_FIELD_FLAGS = 6,
    POINT_FIELD_NODE_NO = 7,
    POINT_FIELD_DEVICE_NO = 8,
    POINT_FIELD_EU_MIN = 9,
    POINT_FIELD_EU_MAX = 10,
    POINT_FIELD_START_VALUE = 12,
    POINT_FIELD_GR_LIMIT = 13,
    POINT_FIELD_DEADBAND = 14,
    POINT_FIELD_ZONE_OB = 15,
    POINT_FIELD_ZONE_KZ = 16,
    POINT_FIELD_INFO_LEVEL = 17,
    POINT_FIELD_HHH_LIMIT = 18,
    POINT_FIELD_HH_LIMIT = 19,
    POINT_FIELD_H_LIMIT = 20,
    POINT_FIELD_NH_LIMIT = 21,
    POINT_FIELD_NL_LIMIT = 22,
    POINT_FIELD_L_LIMIT = 23,
    POINT_FIELD_LL_LIMIT = 24,
    POINT_FIELD_LLL_LIMIT = 25,
    POINT_FIELD_STAT_FALSE = 34,
    POINT_FIELD_STAT_CONTROL = 35,
    POINT_FIELD_GRANT_LEVEL = 36,
    POINT_FIELD_GRANT_MASK = 37,
    POINT_FIELD_NAME = 38,
    POINT_FIELD_DESCRIPTION = 39,
    POINT_FIELD_AGGR_NO = 40,
    POINT_FIELD_EU_UNITS = 41,
    POINT_FIELD_EU_FORMAT = 42,
    POINT_FIELD_STATUS = 43,
    POINT_FIELD_VALUE = 44,
    POINT_FIELD_TIME_STAMP = 45,
    POINT_FIELD_EU_GR_LIMIT = 46,
    POINT_FIELD_EU_DEADBAND = 47,
    POINT_FIELD_EU_ZONE_OB = 48,
    POINT_FIELD_EU_ZONE_KZ = 49,
    POINT_FIELD_ARCHIVED = 50,
    POINT_FIELD_RETAINED = 51,
    POINT_FIELD_ZONE_AL = 52,
    POINT_FIELD_EU_ZONE_AL = 53,
    POINT_FIELD_OUTPUT_DEVICE = 54,
    POINT_FIELD_SERVER_TX = 55,
    POINT_FIELD_SERVER_RX = 56,
};

constexpr int kPointFieldRead = 1;
constexpr int kPointFieldReadWrite = 3;

// Both give -1 for a number that is no field.
VELMORA_API int ShmGetPointFieldType(int id);
VELMORA_API int ShmGetPointFieldAccess(int id);

// Stores the field and returns its type; -1 for a field without a numeric value.
VELMORA_API int ShmGetPointFieldValue(const PointRecord& point, const PointRuntime& runtime, int id, double& value);

}  // namespace velmora
