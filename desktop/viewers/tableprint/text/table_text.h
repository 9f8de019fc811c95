// How tableprint shows cells and turns rows into SQL: the columns named in its options file are shown as local
// times or hexadecimal words, in the grid and in reports alike, and selected rows become INSERT or UPDATE statements
// that another database loads with the same values. No Qt: the window hands in its data set.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/data_set.h"

namespace velmora {

class TCustomIniFile;

struct TablePrintOptions {
    bool showTimeAsLocalTime = true;
    std::vector<std::string> dateTimeFields;  // upper case
    std::vector<std::string> hexFields;       // upper case
    std::string hexDisplayPrefix;
    std::string defaultUserName;
};

// Section Options4; a missing file or key gives the default.
TablePrintOptions ReadTablePrintOptions(const TCustomIniFile& file);

// The text of a non-null cell of a date-time or hexadecimal column in place of `text`; other cells and values that
// cannot be read keep it.
void FormatCellText(const TablePrintOptions& options, const TField& field, std::string& text);

// The characters that the column's cells need: the field's display width, or more for the date and time or the
// hexadecimal word that FormatCellText shows in its place.
int ShownTextWidth(const TablePrintOptions& options, const TField& field);

// The table that the rows are copied into: the name after FROM in the last executed query, unquoted.
std::optional<std::string> CopiedTableName(std::string_view query);

// A value as SQL: NULL, a quoted text, or a number with "." that reads back to the same double. Nothing for a large
// object, which is left out of the statement.
std::optional<std::string> FieldValueAsSql(const TField& field);

enum class SqlCopyKind { Insert, Update };

// One statement for the current row, without its ";". An INSERT that leaves a column out names its columns.
std::string RowAsSql(const TDataSet& data, std::string_view table, SqlCopyKind kind);

// The statements of the rows in the order given, each followed by ";" and CR LF; the current row is kept.
std::string RowsAsSql(TDataSet& data, const std::vector<TBookmark>& rows, std::string_view table, SqlCopyKind kind);

// Qt's line ends (LF) as ours (CR LF); a CR LF stays as it is.
std::string WithCrLf(std::string_view text);

// What a dropped database file connects to: a path on this machine as 127.0.0.1:path, one of a server as host:path,
// an administrative share (\\host\C$\...) as \\host\C:\...
std::string DroppedDatabaseName(std::string_view path);

}  // namespace velmora
