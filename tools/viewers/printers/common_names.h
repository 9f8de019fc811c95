// The names of enumerations that the records of several tables share.
// A value without a name is shown as its number.
#pragma once

#include "core/records/point.h"
#include "tools/viewers/frame/field_texts.h"

namespace velmora {

inline constexpr CodeName kDataTypeNames[] = {
    {TBasicType::Bool, "BOOL"},
    {TBasicType::Dint, "DINT"},
    {TBasicType::Lreal, "LREAL"},
    {TBasicType::Int, "INT"},
    {TBasicType::Real, "REAL"},
    {TBasicType::Time, "TIME"},
    {TBasicType::DateAndTime, "DATE_AND_TIME"},
    {TBasicType::String, "STRING"},
    {TBasicType::Udint, "UDINT"},
    {TBasicType::Uint, "UINT"},
};

inline constexpr CodeName kInfoLevelNames[] = {
    {InfoLevel::LocalNode, "LOCAL NODE"},
    {InfoLevel::ProjectNodes, "PROJECT NODES"},
    {InfoLevel::ExternalSystems, "EXTERNAL SYSTEMS"},
};

// Devices, programs, schemes and users keep this flag in the same bit.
inline constexpr CodeName kDisabledFlagNames[] = {{0x1, "DISABLED"}};

inline constexpr int kGrantCount = 32;

inline std::string GrantsText(std::uint32_t mask, const Style& style, int count = kGrantCount) {
    return BitNumbersText(mask, count, 1, style);
}

}  // namespace velmora
