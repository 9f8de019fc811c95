#include "server/projecthub/connection/system_tables.h"

#include "platform/base/number_text.h"
#include "platform/firebird/statement.h"
#include "server/sql/day_tables.h"

namespace velmora {
namespace {

constexpr std::size_t kLongestMessage = 256;
constexpr std::size_t kLongestData = 4096;

}  // namespace

std::string ReadVersion(SqlTransaction& transaction, std::string_view key) {
    return QueryValue(transaction, "SELECT METADATA_VERSION FROM SYS_VERSION_INFO WHERE TABLE_NAME = ?", {key})
        .AsText();
}

std::string WriteVersion(SqlTransaction& transaction, std::string_view key, std::string_view version) {
    std::string old = ReadVersion(transaction, key);
    ExecuteSql(transaction, "UPDATE SYS_VERSION_INFO SET METADATA_VERSION = ? WHERE TABLE_NAME = ?", {version, key});
    return old;
}

DatabaseIdentity ReadIdentity(SqlTransaction& transaction) {
    if (!RelationExists(transaction, "SYS_VERSION_INFO")) return {};
    return {.guid = ReadVersion(transaction, kDatabaseGuidKey),
            .type = StrToIntDef(ReadVersion(transaction, kDatabaseTypeKey), DB_TYPE_TEMPORARY)};
}

std::int32_t WriteJournalRow(SqlTransaction& transaction, std::int32_t category, std::string_view message,
                             std::string_view data, double time) {
    const std::int32_t id = QueryValue(transaction, "SELECT EVENT_ID FROM PROC_NEW_EVENT_ID").AsInteger();
    ExecuteSql(transaction,
               "INSERT INTO SYS_EVENT_LOG (EVENT_ID, EVENT_TIME, EVENT_CATEGORY, EVENT_MESSAGE, EVENT_DATA) "
               "VALUES (?, ?, ?, ?, ?)",
               {id, time, category, message.substr(0, kLongestMessage), data.substr(0, kLongestData)});
    return id;
}

}  // namespace velmora
