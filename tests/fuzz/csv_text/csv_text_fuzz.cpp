// What other software drops into a folder: any text read as CSV with two separators; every cell is inside the table.
#include <cstdlib>

#include "core/log/log.h"
#include "drivers/field/file/file.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LogSetLevel(0);
    const std::string_view text{reinterpret_cast<const char*>(data), size};
    for (const char separator : {';', ','}) {
        const CsvTable table = CsvParse(text, separator);
        if (!table) continue;
        if (table->cells.size() != static_cast<std::size_t>(table->rows) * table->cols) std::abort();
        for (const CsvCell& cell : table->cells) CsvValueToStr(cell.value, cell.type, separator, 48);
    }
    return 0;
}
