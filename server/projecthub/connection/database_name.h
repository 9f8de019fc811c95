// The names of databases: a path, "server:path", "server/port:path" or "\\server\path".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The name that the driver connects by: with a server unless the driver is embedded, and with the configured port.
std::string NormalizeDatabaseName(std::string_view driverName, std::string_view databaseName);

// May look the server's name up.
bool IsLocalDatabase(std::string_view databaseName);

// The file, on the database's own computer.
std::filesystem::path DatabaseFile(std::string_view databaseName);

// A database that is not on this computer may still be there.
bool DatabaseExists(std::string_view databaseName);

// Whether the database lies on this computer inside one of the folders.
bool LiesInOneOf(const std::vector<std::filesystem::path>& folders, std::string_view databaseName);

// Files of this computer compare by their canonical paths, and any others without regard to case.
bool SameDatabase(std::string_view left, std::string_view right);

}  // namespace velmora
