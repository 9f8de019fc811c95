// The fields of each record of a SuperFlo 21B, in the order of the record.
#pragma once

#include "drivers/devices/common/record_fields.h"

namespace velmora::superflo21 {

using enum FieldKind;

inline constexpr RecordField kSystemTimeFields[] = {
    {"UniversalTime", 0, UnixTime}, {"TimeZone", 4, Int32},      {"Daylight", 8, Int16},
    {"ContractTime", 10, UnixTime}, {"CurrRTCError", 14, Int16}, {"TotalRTCError", 16, Int16},
    {"Reserved", 18, Int32},        {"Checkcode", 22, Int16},
};
inline constexpr RecordField kFlowFields[] = {
    {"SysIndex", 0, Int16},     {"SysFlags", 2, Int16},   {"SysTime", 4, UnixTime},  {"AtmPress", 8, Real64},
    {"GuagePress", 16, Real64}, {"AbsPress", 24, Real64}, {"DiffPress", 32, Real64}, {"Tempreture", 40, Real64},
    {"FlowRate", 48, Real64},   {"Power", 56, Real64},    {"Volume", 64, Real64},    {"Energy", 72, Real64},
};
inline constexpr RecordField kGasFields[] = {
    {"SysIndex", 0, Int16}, {"SysFlags", 2, Int16}, {"Density", 4, Real32},    {"Caloricity", 8, Real32},
    {"N2", 12, Real32},     {"CO2", 16, Real32},    {"SysTime", 20, UnixTime}, {"Checkcode", 24, Int16},
};
inline constexpr RecordField kOrificeFields[] = {
    {"SysIndex", 0, Int16},  {"SysFlags", 2, Int16},    {"PipeDiam", 4, Real32},    {"PipeTempco", 8, Real32},
    {"PipeRsh", 12, Real32}, {"OrifDiam", 16, Real32},  {"OrifTempco", 20, Real32}, {"OrifEdge", 24, Real32},
    {"TapType", 28, Int32},  {"SysTime", 32, UnixTime}, {"Checkcode", 36, Int16},
};
inline constexpr RecordField kRunFields[] = {
    {"RunIndex", 0, Int16},   {"SysFlags", 2, Int16}, {"RunName", 4, Text32},
    {"FluidType", 36, Int16}, {"RunType", 38, Int16},
};
inline constexpr RecordField kArchiveFields[] = {
    {"BaseIndex", 0, Int16},   {"RunIndex", 2, Int16},   {"RecTime", 4, UnixTime},
    {"FlowTime", 8, Int32},    {"AbsPress", 12, Real32}, {"Tempreture", 16, Real32},
    {"DiffPress", 20, Real32}, {"Volume", 24, Real64},   {"Energy", 32, Real64},
};

}  // namespace velmora::superflo21
