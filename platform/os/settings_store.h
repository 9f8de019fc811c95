// The settings of all programs: nested keys that hold typed values, in one text file for the user and one for the
// machine. Names ignore case, texts are CP1251, and every call is atomic among threads and processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/os/export.h"

namespace velmora {

enum class SettingsRoot { User, Machine };

using SettingsValue = std::variant<std::string, std::int32_t, std::vector<std::byte>>;

inline constexpr std::string_view kProductSettingsKey = "Software\\Quendal\\Velmora\\4.0";

// Only names a key, which need not exist. A change that cannot be stored gives false and sets errno.
// The file that holds a root, for a person to open.
VELMORA_API std::filesystem::path SettingsStoreFile(SettingsRoot root);

class VELMORA_API SettingsKey {
public:
    SettingsKey(SettingsRoot root, std::string_view path);  // the levels of a path are separated by '\'

    SettingsKey Child(std::string_view path) const;

    bool Exists() const;
    bool Create() const;
    bool Remove() const;  // with everything below it
    std::vector<std::string> KeyNames() const;
    std::vector<std::string> ValueNames() const;

    // Nothing when the value is missing or, for the typed forms, of another type.
    std::optional<SettingsValue> Read(std::string_view name) const;
    std::optional<std::string> ReadText(std::string_view name) const;
    std::optional<std::int32_t> ReadInteger(std::string_view name) const;
    std::optional<std::vector<std::byte>> ReadBinary(std::string_view name) const;

    bool Write(std::string_view name, const SettingsValue& value) const;  // creates the key
    bool RemoveValue(std::string_view name) const;

private:
    SettingsRoot root_;
    std::string path_;
};

}  // namespace velmora
