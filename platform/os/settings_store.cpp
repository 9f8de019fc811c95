#include "platform/os/settings_store.h"

#include <cerrno>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/settings_file.h"

namespace velmora {
namespace {

constexpr char kStoreFile[] = "settings.conf";
constexpr char kLockFile[] = "settings.lock";
constexpr std::chrono::seconds kLockPatience{30};

std::filesystem::path FolderOf(SettingsRoot root) {
    return root == SettingsRoot::User ? UserSettingsFolder() : MachineSettingsFolder();
}

// Readers need no lock: the file is only ever replaced whole.
SettingsTree Load(SettingsRoot root) {
    return ParseSettings(ReadWholeFile(FolderOf(root) / kStoreFile).value_or(""));
}

template <typename Change>
bool Update(SettingsRoot root, Change change) {
    const std::filesystem::path folder = FolderOf(root);
    if (!EnsureFolder(folder)) return false;
    const Descriptor lock = OpenLockedFile(folder / kLockFile, FileAccess::Keep, FileLock::Exclusive, kLockPatience);
    if (!lock) return false;

    // A store that exists but cannot be read must not be replaced by an empty one.
    const std::optional<std::string> stored = ReadWholeFile(folder / kStoreFile);
    if (!stored && errno != ENOENT) return false;
    SettingsTree tree = ParseSettings(stored.value_or(""));
    change(tree);
    const std::string changed = FormatSettings(tree);
    return changed == stored || ReplaceFile(folder / kStoreFile, changed);
}

// The rest of a path that lies below `parent`; empty for any other.
std::string_view PathBelow(const std::string& parent, std::string_view path) {
    const std::string prefix = parent.empty() ? parent : parent + kSettingsSeparator;
    return EqualsNoCase(path.substr(0, prefix.size()), prefix) ? path.substr(prefix.size()) : std::string_view{};
}

template <typename Type>
std::optional<Type> OfType(const std::optional<SettingsValue>& value) {
    if (!value || !std::holds_alternative<Type>(*value)) return std::nullopt;
    return std::get<Type>(*value);
}

}  // namespace

std::filesystem::path SettingsStoreFile(SettingsRoot root) {
    return FolderOf(root) / kStoreFile;
}

SettingsKey::SettingsKey(SettingsRoot root, std::string_view path) : root_{root}, path_{NormalSettingsPath(path)} {}

SettingsKey SettingsKey::Child(std::string_view path) const {
    return {root_, path_ + kSettingsSeparator + std::string{path}};
}

bool SettingsKey::Exists() const {
    return path_.empty() || Load(root_).contains(path_);
}

bool SettingsKey::Create() const {
    return Update(root_, [&](SettingsTree& tree) { AddSettingsKey(tree, path_); });
}

bool SettingsKey::Remove() const {
    return Update(root_, [&](SettingsTree& tree) {
        tree.erase(path_);
        std::erase_if(tree, [&](const auto& key) { return !PathBelow(path_, key.first).empty(); });
    });
}

std::vector<std::string> SettingsKey::KeyNames() const {
    std::vector<std::string> names;
    for (const auto& [path, values] : Load(root_)) {
        const std::string_view below = PathBelow(path_, path);
        if (!below.empty() && below.find(kSettingsSeparator) == std::string_view::npos) names.emplace_back(below);
    }
    return names;
}

std::vector<std::string> SettingsKey::ValueNames() const {
    SettingsTree tree = Load(root_);
    std::vector<std::string> names;
    for (const auto& [name, value] : tree[path_]) names.push_back(name);
    return names;
}

std::optional<SettingsValue> SettingsKey::Read(std::string_view name) const {
    SettingsTree tree = Load(root_);
    const SettingsValues& values = tree[path_];
    const auto found = values.find(std::string{name});
    if (found == values.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> SettingsKey::ReadText(std::string_view name) const {
    return OfType<std::string>(Read(name));
}

std::optional<std::int32_t> SettingsKey::ReadInteger(std::string_view name) const {
    return OfType<std::int32_t>(Read(name));
}

std::optional<std::vector<std::byte>> SettingsKey::ReadBinary(std::string_view name) const {
    return OfType<std::vector<std::byte>>(Read(name));
}

bool SettingsKey::Write(std::string_view name, const SettingsValue& value) const {
    return Update(root_, [&](SettingsTree& tree) { AddSettingsKey(tree, path_)[std::string{name}] = value; });
}

bool SettingsKey::RemoveValue(std::string_view name) const {
    return Update(root_, [&](SettingsTree& tree) {
        if (const auto key = tree.find(path_); key != tree.end()) key->second.erase(std::string{name});
    });
}

}  // namespace velmora
