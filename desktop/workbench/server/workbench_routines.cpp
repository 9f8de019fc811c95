#include "desktop/workbench/server/workbench_routines.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "core/install/folders.h"
#include "platform/base/date_time.h"
#include "platform/base/exception_handler.h"
#include "platform/base/file_names.h"
#include "platform/base/ini_file.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/settings_store.h"
#include "platform/zip/zip_file.h"

namespace velmora {
namespace {

constexpr TDelimiters kStrictSemicolons{.delimiter = ';', .quote = '"', .strict = true};
constexpr int kShownBits = 31;  // bit 31 is the sign, never a number
constexpr char kBackupEntry[] = "backup.ini";

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// "dd.mm.yyyy hh:mm:ss" as the backup description writes it.
double ParseWorkbenchDateTime(std::string_view text) {
    TDateTimeFields fields;
    char rest = 0;
    const std::string copy{Trim(text)};
    const int read = std::sscanf(copy.c_str(), "%2d.%2d.%4d %2d:%2d:%2d%c", &fields.day, &fields.month, &fields.year,
                                 &fields.hour, &fields.minute, &fields.second, &rest);
    if (read != 3 && read != 6) return 0;
    return EncodeDateTime(fields).value_or(0);
}

// The absolute value of a decimal integer; nothing for a text that is none, or for one whose magnitude overflows.
std::optional<std::int64_t> Magnitude(std::string_view text) {
    const auto value = TryStrToInt64(text);
    if (!value || *value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    return *value < 0 ? -*value : *value;
}

}  // namespace

std::string GetBackupDir(std::string_view unattendedOutputDir) {
    if (!unattendedOutputDir.empty()) return WithSlash(std::string{unattendedOutputDir});
    const SettingsKey backup{SettingsRoot::User, std::string{kProductSettingsKey} + "\\ProjectEditor\\Backup"};
    if (const auto folder = backup.ReadText("BackupDir"); folder && !folder->empty()) return WithSlash(*folder);
    const char* home = std::getenv("HOME");
    return WithSlash(home ? FromUtf8(home) : std::string{"/"});
}

std::string MakeBackupFileName(std::string_view prefix, std::string_view name, std::string_view stamp,
                               std::string_view extension, std::string_view folder) {
    std::string result = MakeValidFileName(name, '_');
    if (!prefix.empty()) result = MakeValidFileName(prefix, '_') + '_' + result;
    result = (folder.empty() ? GetBackupDir() : WithSlash(std::string{folder})) + result;
    if (!stamp.empty()) result += '_' + std::string{stamp} + std::string{extension};
    return result;
}

bool OpenInNotepad(const std::filesystem::path& file) {
    return OpenInDesktop(file.string());
}

TFormatSettings GetWorkbenchFormatSettings() {
    return GetFixedFormatSettings();
}

std::filesystem::path WorkbenchSettingsFolder() {
    return VelGetSpecialDir(SpecialDir::LocalSettingsData) / "workbench";
}

std::filesystem::path GetColorsFileName(std::string_view fileName) {
    const std::string own = ExtractFileNameEx(fileName, /*keepExtension=*/true);
    return WorkbenchSettingsFolder() / (own.empty() ? "colors.cfg" : own);
}

std::string JoinSemicolonList(const std::vector<std::string>& items) {
    TStringList list;
    list.SetLines(items);
    return list.DelimitedText(kStrictSemicolons);
}

std::vector<std::string> SplitSemicolonList(std::string_view text) {
    TStringList list;
    list.SetDelimitedText(text, kStrictSemicolons);
    std::vector<std::string> items;
    for (const std::string& item : list) {
        if (!Trim(item).empty()) items.push_back(item);
    }
    return items;
}

std::string JoinSemicolonText(std::string_view lines) {
    TStringList list;
    list.SetText(lines);
    return JoinSemicolonList(list.Lines());
}

std::string SplitSemicolonText(std::string_view text) {
    TStringList list;
    list.SetLines(SplitSemicolonList(text));
    return list.Text();
}

std::string FormatNumberRanges(std::int32_t mask, int base) {
    const auto set = [&](int bit) { return bit < kShownBits && (mask & (std::int32_t{1} << bit)) != 0; };
    std::vector<std::string> items;
    for (int bit = 0; bit < kShownBits; ++bit) {
        if (!set(bit)) continue;
        int last = bit;
        while (set(last + 1)) ++last;
        items.push_back(last == bit ? std::to_string(base + bit)
                                    : std::to_string(base + bit) + '-' + std::to_string(base + last));
        bit = last;
    }
    return JoinTexts(items, ";");
}

// A range adds only the numbers within min..max, so a huge one costs nothing more than a small one.
std::int32_t ParseNumberRanges(std::string_view text, int min, int max, int base, std::string& failingItem) {
    std::int32_t mask = 0;
    const auto take = [&](std::int64_t value) {
        const std::int64_t bit = value - base;
        if (value >= min && value <= max && bit >= 0 && bit < 32) mask |= static_cast<std::int32_t>(1u << bit);
    };
    for (const std::string& item : SplitSemicolonList(text)) {
        const std::size_t hyphen = item.find('-');
        if (hyphen != std::string::npos) {
            failingItem = item;
            const auto first = Magnitude(Trim(std::string_view{item}.substr(0, hyphen)));
            const auto last = Magnitude(Trim(std::string_view{item}.substr(hyphen + 1)));
            if (!first || !last) return kBadNumberRange;
            const std::int64_t from = std::max<std::int64_t>(*first, min);
            const std::int64_t to = std::min<std::int64_t>(*last, max);
            if (*last >= *first) {
                for (std::int64_t value = from; value <= to; ++value) take(value);
            }
            continue;
        }
        failingItem = std::string{Trim(item)};
        const auto value = TryStrToInt64(failingItem);
        if (!value) return kBadNumber;
        take(*value);
    }
    return mask;
}

int ReadBackupDescription(const std::filesystem::path& archive, BackupDescription& description) {
    const TZipReader reader{archive};
    const auto entry = reader.Find(kBackupEntry);
    if (!entry) return -1;
    const std::filesystem::path copy = CreateTempFileName(VelGetSpecialDir(SpecialDir::Temp), "rst");
    const ScopeExit removeCopy{[&] {
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
    }};
    reader.Extract(*entry, copy);
    const TMemIniFile ini{ReadWholeFile(copy).value_or("")};

    TStringList files;
    files.SetCommaText(ini.ReadString("Backup", "BackupFile"));
    for (const std::string& name : files) {
        if (!reader.Find(name) && !reader.Find(OemToAnsi(name))) return -1;
    }
    description.projectName = ini.ReadString("Database", "ProjectName");
    description.databaseGuid = ini.ReadString("Database", "DatabaseGUID");
    description.driverName = ini.ReadString("Database", "DriverName");
    description.databaseName = ini.ReadString("Database", "DatabaseName");
    description.backupTime = ParseWorkbenchDateTime(ini.ReadString("Backup", "DateTime"));
    return ini.ReadInteger("Database", "DatabaseType", 0);
}

}  // namespace velmora
