// The day tables of an archive: one for each kind of history and UTC day, made when its first data arrives.
// Every function works inside the caller's transaction.
#pragma once

#include <string>
#include <string_view>

#include "platform/firebird/connection.h"

namespace velmora {

struct HistoryKind {
    std::string_view prefix;  // of its tables' names
    int cursorId;             // its row of ARC_CURSOR
};

inline constexpr HistoryKind kEventHistory{"EVENT", 2};
inline constexpr HistoryKind kPointHistory{"POINT", 3};
inline constexpr HistoryKind kReportHistory{"REPORT", 4};  // may be asked for, but no script makes its tables

// Such as POINT_2021_12_15. Throws EConvertError for a time that is no date.
std::string DayTableName(const HistoryKind& kind, double time);

bool RelationExists(SqlTransaction& transaction, std::string_view name);

// The table that a query for the day of `time` reads: that day's, or the empty base table when it has none.
std::string DayTableToRead(SqlTransaction& transaction, const HistoryKind& kind, double time);

// Makes the table for the day of its first record. It can be filled once the caller has committed.
// Throws ESQLScript at the first error.
void CreateDayTable(SqlTransaction& transaction, const HistoryKind& kind, double firstTime);

}  // namespace velmora
