// What the server knows of one database, and the text of projecthub.cfg, in which it keeps its projects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/string_list.h"
#include "server/projecthub/connection/session.h"

namespace velmora {

inline constexpr std::size_t kLongestGuid = 40;
inline constexpr std::size_t kLongestDriverName = 80;
inline constexpr std::size_t kLongestEntryText = 255;

// Lasts for one run of the server.
struct DatabaseLock {
    std::int32_t lockerId = 0;
    std::string reason{};
    int counter = 0;
    double time = 0;
};

// Times are UTC.
struct DatabaseListEntry {
    DatabaseIdentity identity{};
    std::string projectName{};
    std::int32_t attributes = 0;  // VELDBATTRIBUTES
    DatabaseAddress address{};
    double creationTime = 0;
    double lastAccessTime = 0;
    DatabaseLock lock{};
};

// "Проект", "Архив" or "Неизвестный".
std::string_view DatabaseTypeName(std::int32_t type);

// The name=value lines that the file holds for an entry.
TStringList StoredFields(const DatabaseListEntry& entry);

// A database's parameters without the account's password, which no client needs: the server opens its databases.
std::string WithoutPassword(std::string_view params);
// The given parameters, with the password of the stored ones when they name none: a client writes back what it read.
std::string KeepingPassword(std::string_view given, std::string_view stored);

// Both leave out everything but projects.
std::string FormatDatabaseList(const std::vector<DatabaseListEntry>& entries);
std::vector<DatabaseListEntry> ParseDatabaseList(std::string_view text);

}  // namespace velmora
