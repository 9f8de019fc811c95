#include "server/sql/day_tables.h"

#include <cmath>

#include "core/time/date_time.h"
#include "platform/base/date_time.h"
#include "platform/firebird/statement.h"
#include "server/sql/script_macros.h"
#include "server/sql/script_resources.h"
#include "server/sql/sql_script.h"

namespace velmora {
namespace {

constexpr int kDefaultStoreDays = 31;

// Also the name of the script that makes a day table, and of its macro for the table's name.
std::string BaseTableName(const HistoryKind& kind) {
    return std::string{kind.prefix} + "_0000_00_00";
}

int StoreDays(SqlTransaction& transaction, const HistoryKind& kind) {
    const SqlValue days =
        QueryValue(transaction, "SELECT STORE_DEPTH FROM ARC_CURSOR WHERE CURSOR_ID=:CURSOR_ID", {kind.cursorId});
    return days.IsNull() ? kDefaultStoreDays : days.AsInteger();
}

}  // namespace

std::string DayTableName(const HistoryKind& kind, double time) {
    // Without its fraction, the last instant of a day cannot round into the next one.
    const double day = std::trunc(time);
    if (!DecodeDateTime(day)) throw EConvertError{"Invalid argument to date encode"};
    return std::string{kind.prefix} + FormatDateTime("_yyyy_mm_dd", day);
}

bool RelationExists(SqlTransaction& transaction, std::string_view name) {
    constexpr char kFindRelation[] =
        "SELECT RDB$EXTERNAL_FILE\n"
        "FROM RDB$RELATIONS\n"
        "WHERE RDB$RELATION_NAME=:TABLE_NAME";
    return !QueryRows(transaction, kFindRelation, {name}).empty();
}

std::string DayTableToRead(SqlTransaction& transaction, const HistoryKind& kind, double time) {
    const std::string name = DayTableName(kind, time);
    return RelationExists(transaction, name) ? name : BaseTableName(kind);
}

void CreateDayTable(SqlTransaction& transaction, const HistoryKind& kind, double firstTime) {
    const std::string prefix{kind.prefix};
    const int storeDays = StoreDays(transaction, kind);
    ScriptMacros macros;
    macros.SetText(BaseTableName(kind), DayTableName(kind, firstTime));
    macros.SetNumber("ScriptDateTime", DtGetUtcTime());
    macros.SetNumber(prefix + "_CREATE_TIME", firstTime);
    macros.SetNumber(prefix + "_EXPIRE_TIME", firstTime + storeDays);
    macros.SetNumber(prefix + "_STORE_DEPTH", storeDays);

    TIBXScript script{transaction};
    script.Script = ScriptText(BaseTableName(kind));
    script.RaiseOnError = true;
    script.OnStatement = [&](std::string& statement) { statement = macros.Expand(statement); };
    script.Execute();
}

}  // namespace velmora
