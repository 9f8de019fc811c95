#include "server/projecthub/connection/system_tables.h"

#include "platform/base/number_text.h"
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

JournalWriter::JournalWriter(SqlTransaction& transaction)
    : newId_{transaction, "SELECT EVENT_ID FROM PROC_NEW_EVENT_ID"},
      insert_{transaction,
              "INSERT INTO SYS_EVENT_LOG (EVENT_ID, EVENT_TIME, EVENT_CATEGORY, EVENT_MESSAGE, EVENT_DATA) "
              "VALUES (?, ?, ?, ?, ?)"} {}

std::int32_t JournalWriter::Write(std::int32_t category, std::string_view message, std::string_view data, double time) {
    newId_.Execute();
    newId_.Fetch();
    const std::int32_t id = newId_.Value("EVENT_ID").AsInteger();
    insert_.Execute({id, time, category, message.substr(0, kLongestMessage), data.substr(0, kLongestData)});
    return id;
}

std::int32_t WriteJournalRow(SqlTransaction& transaction, std::int32_t category, std::string_view message,
                             std::string_view data, double time) {
    return JournalWriter{transaction}.Write(category, message, data, time);
}

}  // namespace velmora
