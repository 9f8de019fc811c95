// Conversions that the module's record rules share with the grids, the project tree and the configuration check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/data_set.h"

namespace velmora {

inline constexpr std::string_view kRefusedNameCharacters = R"(\/[]:|<>+=;,?*")";

// A value that is either a percentage (stored positive) or an absolute amount (stored negative).
std::string PercentValueToText(const TField& field);
// The text to store for what was typed; a text that is no number comes back as it is.
std::string TextToPercentValue(const TField& field, std::string_view text);

std::string DeviceDisplayName(std::string_view deviceName, std::string_view hwName, std::int32_t indexType,
                              std::int32_t nIndex, std::string_view sIndex);
// Of the current record of any data set with DEVICE_NAME, HW_NAME, INDEX_TYPE, N_INDEX and S_INDEX.
std::string DataSetDeviceDisplayName(const TDataSet& dataSet);

// Latin letters together with letters of the upper half of the code page.
bool HasMixedAlphabets(std::string_view name);

}  // namespace velmora
