// The text form of one root of the settings store, in UTF-8: "[Key\Sub]" lines, each followed by its values as
// "name=text:...", "name=int:..." or "name=hex:...". A line that makes no sense is passed over.
#pragma once

#include <map>

#include "platform/os/settings_store.h"

namespace velmora {

inline constexpr char kSettingsSeparator = '\\';

struct VELMORA_API SettingsNameOrder {
    bool operator()(const std::string& left, const std::string& right) const;  // ignores case
};

using SettingsValues = std::map<std::string, SettingsValue, SettingsNameOrder>;

// By full path. Every key's parents are in it too.
using SettingsTree = std::map<std::string, SettingsValues, SettingsNameOrder>;

// Without empty levels.
std::string NormalSettingsPath(std::string_view path);

// The values of a key, which is added with its parents when it is missing.
SettingsValues& AddSettingsKey(SettingsTree& tree, const std::string& normalPath);

VELMORA_API SettingsTree ParseSettings(std::string_view text);
VELMORA_API std::string FormatSettings(const SettingsTree& tree);

}  // namespace velmora
