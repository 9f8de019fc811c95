#include <numbers>

#include "core/points/point_fields.h"
#include "desktop/iec/model/declarations/constant.h"

namespace velmora {
namespace {

struct StatusMask {
    std::string_view name;
    PointStatus bit;
};

constexpr StatusMask kStatusMasks[] = {
    {"LIMIT_LL", PointStatus::LL},
    {"LIMIT_L", PointStatus::L},
    {"LIMIT_H", PointStatus::H},
    {"LIMIT_HH", PointStatus::HH},
    {"STAT_GR_ERROR", PointStatus::Gradient},
    {"STAT_KZ", PointStatus::ShortCircuit},
    {"STAT_OB", PointStatus::SensorBreak},
    {"STAT_IO_ERROR", PointStatus::IoError},
    {"LIMIT_NL", PointStatus::NL},
    {"LIMIT_NH", PointStatus::NH},
    {"LIMIT_HHH", PointStatus::HHH},
    {"LIMIT_LLL", PointStatus::LLL},
    {"STAT_CFG_ERROR", PointStatus::ConfigError},
    {"STAT_IO_DISABLED", PointStatus::IoDisabled},
    {"STAT_NET_ERROR", PointStatus::NetError},
    {"STAT_MASK", PointStatus::Masked},
    {"STAT_FALSE", PointStatus::Invalid},
    {"STAT_EMUL", PointStatus::Simulated},
    {"STAT_TEST", PointStatus::Test},
    {"STAT_CLB", PointStatus::Calibration},
    {"STAT_WRITE", PointStatus::Write},
    {"STAT_ARCHIVE", PointStatus::Archive},
};

struct Number {
    std::string_view name;
    std::int32_t value;
};

constexpr Number kNumbers[] = {
    {"POINT_FIELD_POINT_NO", POINT_FIELD_POINT_NO},
    {"POINT_FIELD_POINT_ID", POINT_FIELD_POINT_ID},
    {"POINT_FIELD_IO_TYPE", POINT_FIELD_IO_TYPE},
    {"POINT_FIELD_DA_TYPE", POINT_FIELD_DA_TYPE},
    {"POINT_FIELD_EU_MIN", POINT_FIELD_EU_MIN},
    {"POINT_FIELD_EU_MAX", POINT_FIELD_EU_MAX},
    {"POINT_FIELD_START_VALUE", POINT_FIELD_START_VALUE},
    {"POINT_FIELD_DEADBAND", POINT_FIELD_DEADBAND},
    {"POINT_FIELD_GR_LIMIT", POINT_FIELD_GR_LIMIT},
    {"POINT_FIELD_ZONE_KZ", POINT_FIELD_ZONE_KZ},
    {"POINT_FIELD_ZONE_OB", POINT_FIELD_ZONE_OB},
    {"POINT_FIELD_ZONE_AL", POINT_FIELD_ZONE_AL},
    {"POINT_FIELD_EU_DEADBAND", POINT_FIELD_EU_DEADBAND},
    {"POINT_FIELD_EU_GR_LIMIT", POINT_FIELD_EU_GR_LIMIT},
    {"POINT_FIELD_EU_ZONE_KZ", POINT_FIELD_EU_ZONE_KZ},
    {"POINT_FIELD_EU_ZONE_OB", POINT_FIELD_EU_ZONE_OB},
    {"POINT_FIELD_EU_ZONE_AL", POINT_FIELD_EU_ZONE_AL},
    {"POINT_FIELD_HHH_LIMIT", POINT_FIELD_HHH_LIMIT},
    {"POINT_FIELD_HH_LIMIT", POINT_FIELD_HH_LIMIT},
    {"POINT_FIELD_H_LIMIT", POINT_FIELD_H_LIMIT},
    {"POINT_FIELD_NH_LIMIT", POINT_FIELD_NH_LIMIT},
    {"POINT_FIELD_NL_LIMIT", POINT_FIELD_NL_LIMIT},
    {"POINT_FIELD_L_LIMIT", POINT_FIELD_L_LIMIT},
    {"POINT_FIELD_LL_LIMIT", POINT_FIELD_LL_LIMIT},
    {"POINT_FIELD_LLL_LIMIT", POINT_FIELD_LLL_LIMIT},
    {"POINT_FIELD_INFO_LEVEL", POINT_FIELD_INFO_LEVEL},
    {"POINT_FIELD_GRANT_LEVEL", POINT_FIELD_GRANT_LEVEL},
    {"POINT_FIELD_GRANT_MASK", POINT_FIELD_GRANT_MASK},
    {"POINT_FIELD_STATUS", POINT_FIELD_STATUS},
    {"POINT_FIELD_VALUE", POINT_FIELD_VALUE},
    {"POINT_FIELD_TIME_STAMP", POINT_FIELD_TIME_STAMP},
    {"MONTH_JANUARY", 1},
    {"MONTH_FEBRUARY", 2},
    {"MONTH_MARCH", 3},
    {"MONTH_APRIL", 4},
    {"MONTH_MAY", 5},
    {"MONTH_JUNE", 6},
    {"MONTH_JULY", 7},
    {"MONTH_AUGUST", 8},
    {"MONTH_SEPTEMBER", 9},
    {"MONTH_OCTOBER", 10},
    {"MONTH_NOVEMBER", 11},
    {"MONTH_DECEMBER", 12},
    {"DAY_MONDAY", 1},
    {"DAY_TUESDAY", 2},
    {"DAY_WEDNESDAY", 3},
    {"DAY_THURSDAY", 4},
    {"DAY_FRIDAY", 5},
    {"DAY_SATURDAY", 6},
    {"DAY_SUNDAY", 7},
    {"MSECS_PER_SECOND", 1'000},
    {"MSECS_PER_MINUTE", 60'000},
    {"MSECS_PER_HOUR", 3'600'000},
    {"MSECS_PER_DAY", 86'400'000},
    {"MSECS_PER_WEEK", 604'800'000},
    {"SECS_PER_MINUTE", 60},
    {"SECS_PER_HOUR", 3'600},
    {"SECS_PER_DAY", 86'400},
    {"SECS_PER_WEEK", 604'800},
    {"MINS_PER_HOUR", 60},
    {"MINS_PER_DAY", 1'440},
    {"MINS_PER_WEEK", 10'080},
    {"HOURS_PER_DAY", 24},
    {"HOURS_PER_WEEK", 168},
    {"DAYS_PER_WEEK", 7},
};

void CreateEmbeddedConst(std::string_view name, IecTypeNo typeNo, const TIecValue& value, TCalcBase base = cbDec) {
    auto* const constant = New<TEmbeddedConst>(&GetConstList(), typeNo);
    constant->SetConstName(name);
    constant->SetIntCalcBase(base);
    constant->InitValue().SetValue(value);
}

}  // namespace

TConstList& GetConstList() {
    static const Owned<TConstList> list = NewOwned<TConstList>();
    return *list;
}

void CreateEmbeddedConsts() {
    CreateEmbeddedConst("PI", kLrealType, MakeLrealValue(std::numbers::pi));
    for (const StatusMask& mask : kStatusMasks) {
        CreateEmbeddedConst(mask.name, kDintType, MakeDintValue(static_cast<std::int32_t>(mask.bit)), cbHex);
    }
    for (const Number& number : kNumbers) CreateEmbeddedConst(number.name, kDintType, MakeDintValue(number.value));
}

}  // namespace velmora
