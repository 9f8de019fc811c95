#include "platform/base/ini_file.h"

#include <algorithm>
#include <chrono>

#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/sequence.h"
#include "platform/base/strings.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

constexpr char kNesting = '\\';
constexpr std::chrono::seconds kLockWait{5};

[[noreturn]] void ThrowFromErrno(std::string_view what) {
    const std::string reason = SystemErrorText(SystemErrorFromErrno(errno));
    throw EInOutError{Format("%s. %s", what, reason)};
}

void RequireStored(bool stored) {
    if (!stored) ThrowFromErrno("Unable to write the settings");
}

bool IsWithin(std::string_view section, std::string_view outer) {
    return StartsText(outer, section) && (section.size() == outer.size() || section[outer.size()] == kNesting);
}

bool HasName(const TCustomIniFile::Names& names, std::string_view name) {
    return std::ranges::any_of(names, [&](std::string_view known) { return EqualsNoCase(known, name); });
}

std::optional<std::string_view> HeaderName(std::string_view line) {
    line = Trim(line);
    const std::size_t close = line.rfind(']');
    if (!line.starts_with('[') || close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

std::optional<std::string_view> KeyName(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || TrimLeft(line).starts_with(';')) return std::nullopt;
    return Trim(line.substr(0, equals));
}

int IndexOfKey(const std::vector<std::string>& lines, std::string_view key) {
    return IndexWhere(lines, [&](std::string_view line) {
        const auto name = KeyName(line);
        return name && EqualsNoCase(*name, Trim(key));
    });
}

std::string_view Unquoted(std::string_view value) {
    value = Trim(value);
    const bool quoted = value.size() > 1 && value.front() == value.back() && (value[0] == '"' || value[0] == '\'');
    return quoted ? value.substr(1, value.size() - 2) : value;
}

void CollectKeys(const SettingsKey& key, const std::string& prefix, TCustomIniFile::Names& names) {
    for (const std::string& name : key.KeyNames()) {
        names.push_back(prefix + name);
        CollectKeys(key.Child(name), prefix + name + kNesting, names);
    }
}

}  // namespace

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindValue(section, key).has_value();
}

std::string TCustomIniFile::ReadString(std::string_view section, std::string_view key,
                                       std::string_view fallback) const {
    return FindValue(section, key).value_or(std::string{fallback});
}

std::int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const {
    return StrToIntDef(ReadString(section, key), fallback);
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    return ReadInteger(section, key, fallback) != 0;
}

double TCustomIniFile::ReadFloat(std::string_view section, std::string_view key, double fallback) const {
    return TryStrToFloat(ReplaceChar(ReadString(section, key), ',', '.'), InvariantFormatSettings()).value_or(fallback);
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TCustomIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FloatToStr(value, InvariantFormatSettings()));
}

TCustomIniFile::Names TCustomIniFile::ReadSubSections(std::string_view section) const {
    const std::string prefix = section.empty() ? "" : std::string{section} + kNesting;
    Names names;
    for (const std::string& full : ReadSections()) {
        if (!StartsText(prefix, full)) continue;
        const std::string name = full.substr(prefix.size(), full.find(kNesting, prefix.size()) - prefix.size());
        if (!HasName(names, name)) names.push_back(name);
    }
    return names;
}

bool TCustomIniFile::SectionExists(std::string_view section) const {
    return std::ranges::any_of(ReadSections(), [&](std::string_view name) { return IsWithin(name, section); });
}

TMemIniFile::TMemIniFile(std::string_view text) : sections_(1) {
    for (const std::string_view line : SplitLines(text)) {
        if (const auto name = HeaderName(line)) {
            sections_.push_back({std::string{*name}, {}});
        } else {
            sections_.back().lines.emplace_back(line);
        }
    }
}

std::string TMemIniFile::Text() const {
    std::string text;
    for (const Section& section : sections_) {
        if (&section != &sections_.front()) text.append('[' + section.name + ']').append(kLineBreak);
        for (const std::string& line : section.lines) text.append(line).append(kLineBreak);
    }
    return text;
}

std::optional<std::string> TMemIniFile::FindRawValue(std::string_view section, std::string_view key) const {
    const int sectionIndex = IndexOfSection(section);
    const int index = sectionIndex < 0 ? -1 : IndexOfKey(sections_[sectionIndex].lines, key);
    if (index < 0) return std::nullopt;
    const std::string_view line = sections_[sectionIndex].lines[index];
    return std::string{Trim(line.substr(line.find('=') + 1))};
}

std::optional<std::string> TMemIniFile::FindValue(std::string_view section, std::string_view key) const {
    const auto value = FindRawValue(section, key);
    return value ? std::optional{std::string{Unquoted(*value)}} : std::nullopt;
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string name{Trim(ReplaceLineBreaks(section))};
    if (IndexOfSection(name) < 0) sections_.push_back({name, {}});
    std::vector<std::string>& lines = sections_[IndexOfSection(name)].lines;

    const std::string_view pattern = Unquoted(value) == value ? "%s=%s" : "%s=\"%s\"";
    std::string line = ReplaceLineBreaks(Format(pattern, key, value));
    if (const int index = IndexOfKey(lines, key); index >= 0) {
        lines[index] = std::move(line);
    } else {
        const auto lastKey = std::find_if(lines.rbegin(), lines.rend(), KeyName);
        lines.insert(lastKey.base(), std::move(line));
    }
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
    const int sectionIndex = IndexOfSection(section);
    if (sectionIndex < 0) return;
    std::vector<std::string>& lines = sections_[sectionIndex].lines;
    for (int index = 0; (index = IndexOfKey(lines, key)) >= 0;) lines.erase(lines.begin() + index);
}

TCustomIniFile::Names TMemIniFile::ReadSection(std::string_view section) const {
    Names keys;
    const int sectionIndex = IndexOfSection(section);
    if (sectionIndex < 0) return keys;
    for (const std::string& line : sections_[sectionIndex].lines) {
        if (const auto key = KeyName(line)) keys.emplace_back(*key);
    }
    return keys;
}

TCustomIniFile::Names TMemIniFile::ReadSections() const {
    Names names;
    for (const Section& section : sections_) {
        if (!section.name.empty() && !HasName(names, section.name)) names.push_back(section.name);
    }
    return names;
}

void TMemIniFile::EraseSection(std::string_view section) {
    if (section.empty()) return sections_.front().lines.clear();
    std::erase_if(sections_, [&](const Section& candidate) { return IsWithin(candidate.name, section); });
}

int TMemIniFile::IndexOfSection(std::string_view name) const {
    return IndexWhere(sections_, [&](const Section& section) { return EqualsNoCase(section.name, Trim(name)); });
}

TMemIniFile TIniFile::Load() const {
    const auto text = ReadWholeFile(fileName_);
    if (!text && errno != ENOENT) ThrowFromErrno("Unable to read " + FromUtf8(fileName_.native()));
    return TMemIniFile{text.value_or("")};
}

void TIniFile::Update(const std::function<void(TMemIniFile&)>& change) {
    // The file itself is replaced, so it is its folder that keeps two writers apart.
    const std::filesystem::path folder = std::filesystem::absolute(fileName_).parent_path();
    EnsureFolder(folder);
    const Descriptor lock = OpenLockedFile(folder, FileAccess::Read, FileLock::Exclusive, kLockWait);

    TMemIniFile content = Load();
    const std::string before = content.Text();
    change(content);
    const std::string after = content.Text();
    if (after != before && !ReplaceFile(fileName_, after)) {
        ThrowFromErrno("Unable to write to " + FromUtf8(fileName_.native()));
    }
}

std::optional<std::string> TIniFile::FindValue(std::string_view section, std::string_view key) const {
    return Load().FindValue(section, key);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Update([&](TMemIniFile& content) { content.WriteString(section, key, value); });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Update([&](TMemIniFile& content) { content.DeleteKey(section, key); });
}

void TIniFile::EraseSection(std::string_view section) {
    Update([&](TMemIniFile& content) { content.EraseSection(section); });
}

std::optional<std::string> TSettingsIniFile::FindValue(std::string_view section, std::string_view key) const {
    const auto value = key_.Child(section).Read(key);
    if (!value) return std::nullopt;
    if (const auto* const number = std::get_if<std::int32_t>(&*value)) return std::to_string(*number);
    if (const auto* const text = std::get_if<std::string>(&*value)) return *text;
    return std::nullopt;
}

void TSettingsIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    RequireStored(key_.Child(section).Write(key, std::string{value}));
}

void TSettingsIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    RequireStored(key_.Child(section).Write(key, value));
}

void TSettingsIniFile::DeleteKey(std::string_view section, std::string_view key) {
    if (key_.Child(section).Read(key)) RequireStored(key_.Child(section).RemoveValue(key));
}

TCustomIniFile::Names TSettingsIniFile::ReadSections() const {
    Names names;
    CollectKeys(key_, "", names);
    return names;
}

void TSettingsIniFile::EraseSection(std::string_view section) {
    if (key_.Child(section).Exists()) RequireStored(key_.Child(section).Remove());
}

}  // namespace velmora
