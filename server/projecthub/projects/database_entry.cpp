#include "server/projecthub/projects/database_entry.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "server/projecthub/setup/stamps.h"

namespace velmora {
namespace {

bool IsPassword(const std::string& item) {
    return StartsText("password", item);
}

constexpr char kFileHeader[] =
    ";\r\n"
    "; WARNING: This is automatically generated Velmora 4.0 Project Server \r\n"
    "; configuration file. If this file re-generated, all manual modifications \r\n"
    "; will be lost.\r\n"
    ";\r\n";

double ParseStamp(const std::string& text) {
    constexpr int kDateFields = 3;
    TDateTimeFields at;
    const int count = std::sscanf(text.c_str(), "%2d.%2d.%4d %2d:%2d:%2d", &at.day, &at.month, &at.year, &at.hour,
                                  &at.minute, &at.second);
    return count < kDateFields ? 0 : EncodeDateTime(at).value_or(0);
}

// Reading takes a pair of outer quotes off, so a value that has its own needs another.
std::string IniValue(const std::string& value) {
    const bool quoted =
        value.size() > 1 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return ReplaceLineBreaks(quoted ? '"' + value + '"' : value);
}

DatabaseListEntry ReadEntry(const TMemIniFile& ini, const std::string& section) {
    return {
        .identity = {.guid = section.substr(0, kLongestGuid), .type = ini.ReadInteger(section, "DatabaseType", 0)},
        .projectName = ini.ReadString(section, "ProjectName").substr(0, kLongestEntryText),
        .attributes = ini.ReadInteger(section, "Attributes", 0),
        .address = {.driverName = ini.ReadString(section, "DriverName"),
                    .databaseName = ini.ReadString(section, "DatabaseName"),
                    .params = ini.ReadString(section, "Params")},
        .creationTime = ParseStamp(ini.ReadString(section, "CreationTime")),
        .lastAccessTime = ParseStamp(ini.ReadString(section, "LastAccessTime")),
    };
}

}  // namespace

std::string_view DatabaseTypeName(std::int32_t type) {
    switch (type) {
        case DB_TYPE_PROJECT: return "Проект"_cp;
        case DB_TYPE_ARCHIVE: return "Архив"_cp;
        default: return "Неизвестный"_cp;
    }
}

std::string WithoutPassword(std::string_view params) {
    TStringList items;
    items.SetCommaText(params);
    std::vector<std::string> lines = items.Lines();
    std::erase_if(lines, IsPassword);
    items.SetLines(lines);
    return items.CommaText();
}

std::string KeepingPassword(std::string_view given, std::string_view stored) {
    TStringList items;
    items.SetCommaText(given);
    const std::vector<std::string> lines = items.Lines();
    if (std::ranges::any_of(lines, IsPassword)) return std::string{given};
    TStringList kept;
    kept.SetCommaText(stored);
    for (const std::string& line : kept.Lines()) {
        if (IsPassword(line)) items.Add(line);
    }
    return items.CommaText();
}

TStringList StoredFields(const DatabaseListEntry& entry) {
    return {"ProjectName=" + entry.projectName,
            Format("Attributes=%d", entry.attributes),
            Format("DatabaseType=%d", entry.identity.type),
            "DriverName=" + entry.address.driverName,
            "DatabaseName=" + entry.address.databaseName,
            "Params=" + entry.address.params,
            "CreationTime=" + ShortStamp(entry.creationTime),
            "LastAccessTime=" + ShortStamp(entry.lastAccessTime)};
}

std::string FormatDatabaseList(const std::vector<DatabaseListEntry>& entries) {
    std::string text = kFileHeader;
    for (const DatabaseListEntry& entry : entries) {
        if (entry.identity.type != DB_TYPE_PROJECT) continue;
        text += Format("\r\n[%s]\r\n", ReplaceLineBreaks(entry.identity.guid));
        const TStringList fields = StoredFields(entry);
        for (int i = 0; i < fields.Count(); ++i) {
            text += Format("%s=%s\r\n", fields.Name(i), IniValue(fields.ValueFromIndex(i)));
        }
    }
    return text;
}

std::vector<DatabaseListEntry> ParseDatabaseList(std::string_view text) {
    const TMemIniFile ini{text};
    std::vector<DatabaseListEntry> entries;
    for (const std::string& section : ini.ReadSections()) {
        DatabaseListEntry entry = ReadEntry(ini, section);
        const bool isProject = entry.identity.type == DB_TYPE_PROJECT && !section.empty() && !entry.projectName.empty();
        if (isProject) entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace velmora
