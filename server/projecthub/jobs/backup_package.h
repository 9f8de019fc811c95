// The texts that travel in a backup package beside the database's backup file: its description and a notice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/connection.h"
#include "platform/os/cp1251.h"
#include "server/projecthub/connection/session.h"

namespace velmora {

inline constexpr std::string_view kPackageDescriptionName = "backup.ini";
inline constexpr std::string_view kPackageNoticeName = "Не распаковывайте этот архив вручную.txt"_cp;

struct BackupPackage {
    // What a restore goes by.
    std::string backupGuid{};
    std::vector<std::string> backupFiles{};
    DatabaseIdentity identity{};
    DatabaseAddress address{};
    std::string externalFolder{};

    // For people.
    double time = 0;
    std::string userName{};
    std::string comment{};
    std::string projectName{};
    std::string serverVersion{};
    DatabaseInfo info{};
};

// Leaves the password out.
std::string FormatPackageDescription(const BackupPackage& package);
// Fills only what a restore goes by.
BackupPackage ParsePackageDescription(std::string_view text);

std::string PackageNotice(std::int32_t databaseType);

// The data of the journal rows that tell of a backup or a restore.
std::string PackageJournalData(const BackupPackage& package);

}  // namespace velmora
