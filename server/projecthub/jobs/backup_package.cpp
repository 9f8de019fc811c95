#include "server/projecthub/jobs/backup_package.h"

#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "server/projecthub/projects/database_entry.h"
#include "server/projecthub/setup/settings.h"
#include "server/projecthub/setup/stamps.h"

namespace velmora {
namespace {

constexpr char kBackup[] = "Backup";
constexpr char kDatabase[] = "Database";

constexpr std::string_view kWarning = "ВНИМАНИЕ! Не распаковывайте этот архив вручную.\r\n"_cp;

constexpr std::string_view kProjectNotice =
    "Этот ZIP-файл является резервной копией проекта Велмора-САУ.\r\n"
    "\r\n"
    "Для восстановления существующего проекта в среде разработки\r\n"
    "Велмора-САУ в панели \"Проекты\" щелкните правой кнопкой мыши\r\n"
    "на проекте, в открывшемся контекстном меню выберите команду\r\n"
    "\"Восстановить из резервной копии\" и укажите этот ZIP-файл\r\n"
    "как резервную копию.\r\n"
    "\r\n"
    "Для восстановления этой резервной копии в новый проект запустите \r\n"
    "среду разработки Велмора-САУ и выберите в меню \"Файл\" команду\r\n"
    "\"Создать|Новый проект из резервной копии\".\r\n"_cp;

constexpr std::string_view kArchiveNotice =
    "Этот ZIP-файл является резервной копией архива Велмора-САУ.\r\n"
    "\r\n"
    "Для восстановления существующего архива запустите среду\r\n"
    "разработки Велмора-САУ, в таблице архивов узла щелкните\r\n"
    "правой кнопкой мыши на архиве, в открывшемся контекстном\r\n"
    "меню выберите команду \"Восстановить из резервной копии\"\r\n"
    "и укажите этот ZIP-файл как резервную копию."_cp;

std::string CommaText(const std::vector<std::string>& items) {
    TStringList list;
    list.SetLines(items);
    return list.CommaText();
}

std::vector<std::string> CommaItems(std::string_view text) {
    TStringList list;
    list.SetCommaText(text);
    return list.Lines();
}

// A name with a blank or a comma is quoted in the list. Our writer puts one more pair of quotes around a list that
// begins and ends with a quote, as in ""Pumping station.fbk""; other writers leave the list as it is. A name without
// quotes is taken whole, blanks and all.
std::vector<std::string> BackupFiles(const TMemIniFile& ini) {
    std::string text = ini.FindRawValue(kBackup, "BackupFile").value_or("");
    if (text.starts_with("\"\"") && text.size() > 2) text = ini.ReadString(kBackup, "BackupFile");
    const bool bare = !text.empty() && !text.starts_with('"') && text.find(',') == std::string::npos;
    return bare ? std::vector{text} : CommaItems(text);
}

}  // namespace

std::string FormatPackageDescription(const BackupPackage& package) {
    TMemIniFile ini;
    ini.WriteString(kBackup, "Generator", kProgramName);
    ini.WriteString(kBackup, "Version", GetFileVersionString({}, "FileVersion"));
    ini.WriteString(kBackup, "DateTime", FullStamp(package.time));
    ini.WriteString(kBackup, "ServerName", GetComputerNameStr());
    ini.WriteString(kBackup, "UserName", package.userName);
    ini.WriteString(kBackup, "Comment", ReplaceLineBreaks(package.comment));
    ini.WriteString(kBackup, "BackupGUID", package.backupGuid);
    ini.WriteString(kBackup, "BackupFile", CommaText(package.backupFiles));

    const std::string& driver = package.address.driverName;
    ini.WriteString(kDatabase, "ProjectName", package.projectName);
    ini.WriteString(kDatabase, "DatabaseGUID", package.identity.guid);
    ini.WriteInteger(kDatabase, "DatabaseType", package.identity.type);
    ini.WriteString(kDatabase, "DriverName", driver);
    ini.WriteString(kDatabase, "DatabaseName", package.address.databaseName);
    ini.WriteString(kDatabase, "Params", WithoutPassword(package.address.params));

    ini.WriteString(driver, "IscVersion", package.serverVersion);
    ini.WriteString(driver, "OdsVersion", Format("%d.%d", package.info.odsMajor, package.info.odsMinor));
    ini.WriteInteger(driver, "PageSize", package.info.pageSize);
    ini.WriteInteger(driver, "PageCount", package.info.allocatedPages);
    ini.WriteString(driver, "ExtFolders", package.externalFolder);
    return ini.Text();
}

BackupPackage ParsePackageDescription(std::string_view text) {
    const TMemIniFile ini{text};
    const std::string driver = ini.ReadString(kDatabase, "DriverName");
    return {.backupGuid = ini.ReadString(kBackup, "BackupGUID"),
            .backupFiles = BackupFiles(ini),
            .identity = {.type = ini.ReadInteger(kDatabase, "DatabaseType", DB_TYPE_TEMPORARY)},
            .address = {.driverName = driver},
            .externalFolder = ini.ReadString(driver, "ExtFolders")};
}

std::string PackageNotice(std::int32_t databaseType) {
    return Format("%s\r\n%s\r\n", kWarning, databaseType == DB_TYPE_ARCHIVE ? kArchiveNotice : kProjectNotice);
}

std::string PackageJournalData(const BackupPackage& package) {
    return Format(
        "SERVER_NAME=%s;DATABASE_GUID=%s;DATABASE_FILE=\"%s\";BACKUP_GUID=%s;BACKUP_FILE=\"%s\";COMMENT=\"%s\"",
        GetComputerNameStr(), package.identity.guid, package.address.databaseName, package.backupGuid,
        CommaText(package.backupFiles), package.comment);
}

}  // namespace velmora
