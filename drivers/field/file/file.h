// The file driver: folders into which other software drops CSV files. A thread per folder takes the files that match
// its mask, oldest first, parses each into a table of typed cells, deletes it and queues the table until the caller
// takes it. The CSV reader and the value conversions are exported too. A failure gives -1 and EINVAL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/common/log_exports.h"

namespace velmora {

enum class FileTimeSource : std::int32_t { Creation = 0, Modification = 1, Name = 2 };

struct FileLineOptions {
    std::int32_t scanDelay = 0;  // ms, positive
    FileTimeSource timeSource = FileTimeSource::Creation;
    char dateFormat[32] = {};  // the date picture of file names
    char dateSeparator = 0;
    char timeSeparator = 0;
    char timeSpace = 0;  // between date and time
    char delimiter = 0;
    std::int32_t reserved = 0;
};

// Cell types, as the basic types of the control programs number them.
enum CsvType : std::int16_t {
    kCsvEmpty = 0,
    kCsvInteger = 2,
    kCsvReal = 3,
    kCsvTime = 6,
    kCsvDateTime = 7,
    kCsvText = -1
};

struct [[gnu::packed]] CsvCell {
    std::int16_t type = kCsvEmpty;
    double value = 0;
};
static_assert(sizeof(CsvCell) == 10);

struct CsvData {
    double time = 0;  // of the file, days since 1899-12-30
    int cols = 0;
    int rows = 0;
    std::vector<CsvCell> cells;  // row after row

    CsvCell Cell(int row, int col) const { return cells[static_cast<std::size_t>(row) * cols + col]; }
};
using CsvTable = std::unique_ptr<CsvData>;

inline constexpr int kFileQueueSize = 512;

// 0 when the path has a folder and a mask, the type is 1, the scan delay positive and a delimiter set; else -1.
VELMORA_API int FileCheckOptions(std::string_view path, int type, const FileLineOptions& options);
VELMORA_API int FileCreateLine(int owner, std::string_view path, int type, const FileLineOptions& options);
VELMORA_API int FileDeleteLine(int line);
VELMORA_API int FileSetLineOptions(int line, const FileLineOptions& options);
// 1 while the thread runs and its last scan could open the folder, else 0; `queued` gets the tables waiting.
VELMORA_API int FileGetLineState(int line, int* queued);
VELMORA_API int FileForceInput(int line);
// Moves up to `wanted` of the oldest tables into `tables`; -1 while the line state is not 1.
VELMORA_API int FileLockData(int line, std::vector<CsvTable>& tables, int wanted);
VELMORA_API int FileReleaseData(int line, std::vector<CsvTable>& tables);

// Gives Rows × Cols, or -1 when the file cannot be read or its table is too large (ENOMEM).
VELMORA_API int CsvReadFile(std::string_view path, char separator, CsvTable& table);
// Null for a table of more cells than its size in bytes can tell in 32 bits.
VELMORA_API CsvTable CsvParse(std::string_view text, char separator);
VELMORA_API int CsvStrToValue(std::string_view text, double& value);
// Quoted when it holds a line feed, a blank, a double quote or the separator; at most size - 1 characters.
VELMORA_API std::string CsvValueToStr(double value, int type, char separator, int size);

// FileSetLogLevel, FileGetLogLevel, FileSetLogProc and FileSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(File);

}  // namespace velmora
