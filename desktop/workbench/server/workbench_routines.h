// Small routines that many parts of the workbench share: backup file names, ";" lists, number ranges, the fixed date
// format and the reader of a backup package's description.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/format_settings.h"

namespace velmora {

// The output folder of the command-line backup when one is given, else the setting, else the home folder; with a
// trailing "/".
std::string GetBackupDir(std::string_view unattendedOutputDir = {});
std::string MakeBackupFileName(std::string_view prefix, std::string_view name, std::string_view stamp,
                               std::string_view extension, std::string_view folder);
// Opens the file with the desktop's program for it; true when that started.
bool OpenInNotepad(const std::filesystem::path& file);
// Dates read and print as day.month.year, times as hh:mm:ss, numbers with ".".
TFormatSettings GetWorkbenchFormatSettings();
// The workbench's own folder of per-user settings: the designers' files and the colour dialogs' custom colours.
std::filesystem::path WorkbenchSettingsFolder();
std::filesystem::path GetColorsFileName(std::string_view fileName);

// Only ";" separates; an item that holds ";" or a quote is quoted. Blank items are dropped on reading.
std::string JoinSemicolonList(const std::vector<std::string>& items);
std::vector<std::string> SplitSemicolonList(std::string_view text);
std::string JoinSemicolonText(std::string_view lines);
std::string SplitSemicolonText(std::string_view text);

// Bits 0 to 30 as runs such as "1-3;5" for base 1.
std::string FormatNumberRanges(std::int32_t mask, int base);
inline constexpr std::int32_t kBadNumberRange = -1;
inline constexpr std::int32_t kBadNumber = -2;
// The mask, or kBadNumberRange or kBadNumber with the failing item. Numbers outside min..max are dropped.
std::int32_t ParseNumberRanges(std::string_view text, int min, int max, int base, std::string& failingItem);

struct BackupDescription {
    std::string projectName;
    std::string databaseGuid;
    std::string driverName;
    std::string databaseName;
    double backupTime = 0;
};
// The database type of a backup package (1 project, 2 archive), or -1 when it lacks its description or a listed
// backup file. The package's own errors throw EZipError.
int ReadBackupDescription(const std::filesystem::path& archive, BackupDescription& description);

}  // namespace velmora
