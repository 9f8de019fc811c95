// Settings as sections of named values, kept in a CP1251 file, in a text or under a key of the settings store.
// Names ignore letter case, and "A\B" is a section nested in "A". A write that fails throws EInOutError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/settings_store.h"

namespace velmora {

class TCustomIniFile {
public:
    using Names = std::vector<std::string>;

    virtual ~TCustomIniFile() = default;

    virtual std::optional<std::string> FindValue(std::string_view section, std::string_view key) const = 0;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The fallback also stands in for a value that is no number. A Boolean is the number 0 or 1.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    double ReadFloat(std::string_view section, std::string_view key, double fallback) const;

    virtual void WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
    virtual void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value) { WriteInteger(section, key, value); }
    void WriteFloat(std::string_view section, std::string_view key, double value);
    virtual void DeleteKey(std::string_view section, std::string_view key) = 0;

    // The keys of one section.
    virtual Names ReadSection(std::string_view section) const = 0;
    // The full names of all sections, nested ones too.
    virtual Names ReadSections() const = 0;
    // The last names of the sections directly inside one.
    Names ReadSubSections(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    // With the sections nested in it.
    virtual void EraseSection(std::string_view section) = 0;
};

// An ini text in memory. Comments and the order of lines survive changes. A value loses its outer blanks and
// matching outer quotes when read; a line break in a written name or value becomes a blank.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(std::string_view text = {});

    std::string Text() const;
    // With its outer quotes, for a value that is a list of quoted items.
    std::optional<std::string> FindRawValue(std::string_view section, std::string_view key) const;

    std::optional<std::string> FindValue(std::string_view section, std::string_view key) const override;
    void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    Names ReadSection(std::string_view section) const override;
    Names ReadSections() const override;
    void EraseSection(std::string_view section) override;

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };

    int IndexOfSection(std::string_view name) const;

    std::vector<Section> sections_;  // the first has no name and holds what precedes the first header
};

// A file that other programs may change too: every call reads it afresh, and every change replaces it at once.
// A missing file reads as empty.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(std::filesystem::path fileName) : fileName_{std::move(fileName)} {}

    const std::filesystem::path& FileName() const { return fileName_; }
    // For many reads, or many changes, at the cost of one. A file that exists and cannot be read throws.
    TMemIniFile Load() const;
    void Update(const std::function<void(TMemIniFile&)>& change);

    std::optional<std::string> FindValue(std::string_view section, std::string_view key) const override;
    void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    Names ReadSection(std::string_view section) const override { return Load().ReadSection(section); }
    Names ReadSections() const override { return Load().ReadSections(); }
    void EraseSection(std::string_view section) override;

private:
    std::filesystem::path fileName_;
};

// Sections are the keys below a settings key; the empty section is that key itself.
class TSettingsIniFile : public TCustomIniFile {
public:
    explicit TSettingsIniFile(SettingsKey key) : key_{std::move(key)} {}

    std::optional<std::string> FindValue(std::string_view section, std::string_view key) const override;
    void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    Names ReadSection(std::string_view section) const override { return key_.Child(section).ValueNames(); }
    Names ReadSections() const override;
    void EraseSection(std::string_view section) override;

private:
    SettingsKey key_;
};

}  // namespace velmora
