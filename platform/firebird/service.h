// Backup, restore and accounts through the service manager of a Firebird server or of the embedded engine.
// Paths are CP1251 and lie on the server's machine. Failures throw EIBError.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/connection.h"

namespace velmora {

struct ServiceOptions {
    std::string server{};  // host[/port]; empty for the embedded engine
    std::string userName = kDefaultDatabaseUser;
    std::string password{};
};

// Receives each line that the service prints, and returns false to stop waiting for it.
using ServiceOutput = std::function<bool(std::string_view line)>;

// Both return false when the output stopped them. A backup collects no garbage; a restore needs a new path.
bool BackUpDatabase(const ServiceOptions& options, std::string_view database, std::string_view backupFile,
                    const ServiceOutput& output);
bool RestoreDatabase(const ServiceOptions& options, const std::vector<std::string>& backupFiles,
                     std::string_view database, const ServiceOutput& output);

std::string ServiceServerVersion(const ServiceOptions& options);

// Both need the server's administrator. Names of accounts ignore letter case.
bool DatabaseUserExists(const ServiceOptions& options, std::string_view userName);
void AddDatabaseUser(const ServiceOptions& options, std::string_view userName, std::string_view password);

}  // namespace velmora
