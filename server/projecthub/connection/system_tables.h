// The version records and the journal, which every project and archive has. All work in the caller's transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/firebird/statement.h"
#include "server/projecthub/connection/session.h"

namespace velmora {

inline constexpr char kSchemaVersionKey[] = "DATABASE";
inline constexpr char kDatabaseGuidKey[] = "DATABASE_GUID";
inline constexpr char kDatabaseTypeKey[] = "DATABASE_TYPE";

// Empty when there is no such row.
std::string ReadVersion(SqlTransaction& transaction, std::string_view key);
// Gives the old value. Without such a row nothing changes.
std::string WriteVersion(SqlTransaction& transaction, std::string_view key, std::string_view version);

// What the database says of itself; empty for one that is neither a project nor an archive.
DatabaseIdentity ReadIdentity(SqlTransaction& transaction);

// Keeps its statements prepared, for many rows.
class JournalWriter {
public:
    explicit JournalWriter(SqlTransaction& transaction);

    // Cuts the texts to their columns and gives the row's ID.
    std::int32_t Write(std::int32_t category, std::string_view message, std::string_view data, double time);

private:
    SqlStatement newId_;
    SqlStatement insert_;
};

std::int32_t WriteJournalRow(SqlTransaction& transaction, std::int32_t category, std::string_view message,
                             std::string_view data, double time);

}  // namespace velmora
