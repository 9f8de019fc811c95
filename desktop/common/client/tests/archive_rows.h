// Rows put straight into an archive database, in the tables of their UTC days, as the archive loader leaves them.
#pragma once

#include <string_view>

#include "platform/base/format.h"
#include "platform/firebird/statement.h"
#include "server/sql/day_tables.h"

namespace velmora {

// `insert` follows the table's name: the columns and their values, for example "(IDNO, POINT_ID, TIME_STAMP) VALUES
// (0, ?, ?)". The day's table is made first when the day has none yet.
inline void InsertArchiveRow(SqlConnection& database, const HistoryKind& kind, double time, std::string_view insert,
                             std::initializer_list<SqlValue> values) {
    const std::string table = DayTableName(kind, time);
    SqlTransaction transaction{database, TransactionMode::ReadWrite};
    if (!RelationExists(transaction, table)) {
        CreateDayTable(transaction, kind, time);
        transaction.Commit();
        transaction.Start();
    }
    ExecuteSql(transaction, Format("INSERT INTO %s %s", table, insert), values);
    transaction.Commit();
}

}  // namespace velmora
