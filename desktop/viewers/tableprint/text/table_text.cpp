#include "desktop/viewers/tableprint/text/table_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/time/time_zone.h"
#include "platform/base/date_time.h"
#include "platform/base/ini_file.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/firebird/database_name.h"
#include "platform/firebird/sql_text.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kOptions = "Options4";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kEscapedLineBreak = "\\n";
constexpr std::string_view kNameEnds = " \t\r\n";
constexpr int kTimeTextWidth = 23;  // "dd.mm.yyyy hh:nn:ss.zzz"
constexpr int kHexDigits = 8;

std::vector<std::string> UpperCaseList(std::string_view commaText) {
    TStringList list;
    list.SetCommaText(commaText);
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(ToUpper(list[i]));
    return names;
}

bool Lists(const std::vector<std::string>& names, const TField& field) {
    return std::ranges::find(names, ToUpper(field.FieldName())) != names.end();
}

std::optional<double> DayNumberOf(const TField& field) {
    if (CellKindOf(field.DataType()) != CellKind::Bytes) return field.AsFloat();
    const std::string text = field.AsString();
    if (const std::optional<double> local = TryStrToFloat(text)) return local;
    return TryStrToFloat(text, InvariantFormatSettings());
}

std::optional<std::int32_t> IntegerOf(const TField& field) {
    if (CellKindOf(field.DataType()) != CellKind::Bytes) {
        // A status word may be stored as a fraction type, but only an integer of 32 bits is one.
        const double value = field.AsFloat();
        if (!(value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) ||
            value != std::trunc(value)) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(value);
    }
    const std::string text{Trim(field.AsString())};
    std::int32_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || stop != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string Hexadecimal(std::uint32_t value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", value);
    return digits;
}

// The shortest text that reads back to the same double.
std::string RoundTrip(double value) {
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    return {text, result.ptr};
}

}  // namespace

TablePrintOptions ReadTablePrintOptions(const TCustomIniFile& file) {
    return {.showTimeAsLocalTime = file.ReadBool(kOptions, "ShowTimeAsLocalTime", true),
            .dateTimeFields = UpperCaseList(file.ReadString(kOptions, "DateTimeFields")),
            .hexFields = UpperCaseList(file.ReadString(kOptions, "HexFields")),
            .hexDisplayPrefix = file.ReadString(kOptions, "HexDisplayPrefix"),
            .defaultUserName = file.ReadString(kOptions, "DefaultUserName")};
}

void FormatCellText(const TablePrintOptions& options, const TField& field, std::string& text) {
    try {
        if (Lists(options.hexFields, field)) {
            if (const std::optional<std::int32_t> value = IntegerOf(field)) {
                text = options.hexDisplayPrefix + Hexadecimal(static_cast<std::uint32_t>(*value));
            }
        } else if (Lists(options.dateTimeFields, field)) {
            std::optional<double> time = DayNumberOf(field);
            if (!time || !DecodeDateTime(*time)) return;
            if (options.showTimeAsLocalTime) {
                const double local = DtUtcTimeToLocalTime(*time);
                if (DecodeDateTime(local)) time = local;
            }
            text = FormatDateTime("ddddd tt.zzz", *time);
        }
    } catch (const std::exception&) {
        // The ordinary text stands.
    }
}

int ShownTextWidth(const TablePrintOptions& options, const TField& field) {
    int width = field.DisplayWidth;
    if (Lists(options.hexFields, field)) {
        width = std::max(width, static_cast<int>(options.hexDisplayPrefix.size()) + kHexDigits);
    } else if (Lists(options.dateTimeFields, field)) {
        width = std::max(width, kTimeTextWidth);
    }
    return width;
}

std::optional<std::string> CopiedTableName(std::string_view query) {
    const std::string text = SqlStripComments(query, true);
    const std::size_t from = SqlFindKeyword(text, "FROM");
    if (from == std::string::npos) return std::nullopt;
    const std::string_view rest = TrimLeft(std::string_view{text}.substr(from + 4));
    std::string name{rest.substr(0, rest.find_first_of(kNameEnds))};
    if (rest.starts_with('"') || rest.starts_with('\'')) name = SqlKeywordValue(text, "FROM", " ")->value;
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::string> FieldValueAsSql(const TField& field) {
    if (field.IsNull()) return "NULL";
    switch (field.DataType()) {
        case FieldType::Memo:
        case FieldType::Blob: return std::nullopt;
        case FieldType::String: return QuotedStr(field.AsString());
        case FieldType::Float: return RoundTrip(field.AsFloat());
        case FieldType::SmallInt:
        case FieldType::Integer: return std::to_string(field.AsInteger());
    }
    return std::nullopt;
}

std::string RowAsSql(const TDataSet& data, std::string_view table, SqlCopyKind kind) {
    std::vector<std::string> names, values, assignments, keys;
    bool leftOut = false;
    for (TField* field : data.Fields()) {
        const std::optional<std::string> value = FieldValueAsSql(*field);
        if (!value) {
            leftOut = true;
            continue;
        }
        const std::string name = ToUpper(field->FieldName());
        names.push_back(name);
        values.push_back(ReplaceStr(*value, kCrLf, kEscapedLineBreak));
        (field->Definition().key ? keys : assignments).push_back(name + "=" + values.back());
    }
    const std::string target = ToUpper(table);
    if (kind == SqlCopyKind::Insert) {
        const std::string columns = leftOut ? " (" + JoinTexts(names, ", ") + ")" : std::string{};
        return "INSERT INTO " + target + columns + " VALUES (" + JoinTexts(values, ", ") + ")";
    }
    return "UPDATE " + target + " SET " + JoinTexts(assignments, ", ") + " WHERE " + JoinTexts(keys, " AND ");
}

std::string RowsAsSql(TDataSet& data, const std::vector<TBookmark>& rows, std::string_view table, SqlCopyKind kind) {
    data.DisableControls();
    const TBookmark current = data.GetBookmark();
    std::string text;
    try {
        for (const TBookmark row : rows) {
            if (!data.BookmarkValid(row)) continue;
            data.GotoBookmark(row);
            text += RowAsSql(data, table, kind) + ";" + std::string{kCrLf};
        }
    } catch (...) {
        if (data.BookmarkValid(current)) data.GotoBookmark(current);
        data.EnableControls();
        throw;
    }
    if (data.BookmarkValid(current)) data.GotoBookmark(current);
    data.EnableControls();
    return text;
}

std::string WithCrLf(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) result += '\r';
        result += text[i];
    }
    return result;
}

constexpr std::string_view kLocalHost = "127.0.0.1";

std::string DroppedDatabaseName(std::string_view path) {
    const std::string_view trimmed = Trim(path);
    const DatabaseNameParts parts = SplitDatabaseName(trimmed);
    // A file of this machine is opened through its database server too, never by an engine of the program's own.
    if (parts.host.empty()) return std::string{kLocalHost} + ":" + std::string{trimmed};
    const bool administrativeShare =
        trimmed.starts_with("\\\\") && parts.path.size() >= 2 && IsAsciiLetter(parts.path[0]) && parts.path[1] == '$';
    if (administrativeShare) {
        return "\\\\" + parts.host + "\\" + parts.path.substr(0, 1) + ":" + parts.path.substr(2);
    }
    return parts.host + ":" + parts.path;
}

}  // namespace velmora
