// The CSV reader and the conversions of cells. No I/O but the reading of a whole file.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/errors/errors.h"
#include "core/format/formats.h"
#include "drivers/field/file/file.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

// Calls field(text) for each field and endLine() after each line that has a character.
template <class Field, class EndLine>
void Split(std::string_view text, char separator, Field field, EndLine endLine) {
    std::string current;
    bool quoted = false;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            any = true;
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && c == separator) {
            field(current);
            current.clear();
            any = true;
        } else if (!quoted && (c == '\r' || c == '\n')) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any) {
                field(current);
                endLine();
            }
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) {
        field(current);
        endLine();
    }
}

bool Whole(const char* start, const char* end) {
    return end != start && *end == '\0';
}

}  // namespace

CsvTable CsvParse(std::string_view text, char separator) {
    // One long line and many short ones make a table far larger than its file: refuse one whose size in bytes
    // (a 20-byte head and 10 bytes a cell) does not fit the 32 bits that report it.
    constexpr std::int64_t kMostCells = (INT32_MAX - 20) / static_cast<std::int64_t>(sizeof(CsvCell));
    std::int64_t rows = 0, cols = 0, fields = 0;
    Split(
        text, separator, [&](const std::string&) { ++fields; },
        [&] {
            cols = std::max(cols, fields);
            ++rows;
            fields = 0;
        });
    if (cols != 0 && rows > kMostCells / cols) return nullptr;
    auto table = std::make_unique<CsvData>();
    table->rows = static_cast<int>(rows);
    table->cols = static_cast<int>(cols);
    table->cells.resize(static_cast<std::size_t>(rows * cols));
    int row = 0, col = 0;
    Split(
        text, separator,
        [&](const std::string& field) {
            CsvCell& cell = table->cells[static_cast<std::size_t>(row) * table->cols + col++];
            double value = 0;
            cell.type = static_cast<std::int16_t>(CsvStrToValue(field, value));
            cell.value = value;
        },
        [&] {
            ++row;
            col = 0;
        });
    return table;
}

int CsvReadFile(std::string_view path, char separator, CsvTable& table) {
    if (path.empty() || separator == '\0') return Fail(kEINVAL);
    std::ifstream in{std::string{path}, std::ios::binary};
    if (!in) return FailWithErrno(errno);
    try {
        std::ostringstream text;
        text << in.rdbuf();
        CsvTable parsed = CsvParse(text.str(), separator);
        if (!parsed) return Fail(kENOMEM);
        table = std::move(parsed);
    } catch (const std::bad_alloc&) {
        return Fail(kENOMEM);
    }
    return table->rows * table->cols;
}

int CsvStrToValue(std::string_view text, double& value) {
    if (text.empty()) return kCsvEmpty;
    const std::string copy{text};
    char* end = nullptr;
    errno = 0;
    const long long integer = std::strtoll(copy.c_str(), &end, 0);  // "0x1F", and "010" is octal
    if (Whole(copy.c_str(), end) && errno == 0) {
        value = static_cast<double>(integer);
        return kCsvInteger;
    }
    const double real = std::strtod(copy.c_str(), &end);
    if (Whole(copy.c_str(), end) && std::isfinite(real)) {
        value = real;
        return kCsvReal;
    }
    int error = 0;
    value = TmStrToTime(text, &error);
    if (error == 0) return kCsvTime;
    value = DtStrToDateTime(text, &error);
    if (error == 0) return kCsvDateTime;
    return kCsvText;
}

std::string CsvValueToStr(double value, int type, char separator, int size) {
    if (size <= 0) return {};
    constexpr std::size_t kLongest = 47;
    std::string text;
    switch (type) {
        case kCsvEmpty: return {};
        case kCsvInteger: text = StrPrintf("%d", RoundClamped<int>(value)); break;
        case kCsvTime: text = FmtTimeToStr("*d tt.zzz", value); break;
        case kCsvDateTime: text = FmtDateTimeToStr("ddddd tt.zzz", value); break;
        default: text = StrPrintf("%g", value);
    }
    text.resize(std::min(text.size(), kLongest));
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    const bool quote = text.find_first_of(std::string{"\n \""} + separator) != std::string::npos && size > 2;
    if (!quote) return text.substr(0, room);
    std::string quoted = "\"";
    for (const char c : text) {
        const std::size_t needed = c == '"' ? 2 : 1;
        if (quoted.size() + needed + 1 > room) break;
        quoted.append(needed, c);
    }
    return quoted + '"';
}

}  // namespace velmora
