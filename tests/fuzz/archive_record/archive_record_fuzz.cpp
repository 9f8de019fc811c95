// Any bytes as a record of a data file of either kind.
#include <cassert>

#include "server/projecthub/archive/data_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    for (const RecordLayout* layout : {&kPointArchiveRecord, &kEventArchiveRecord}) {
        std::string record{data, data + size};
        record.resize(layout->Size(), '0');
        SqlRow row;
        if (!layout->Parse(record, row)) continue;
        assert(row.size() == layout->columns.size());
        assert(ParseRecordReal(layout->Field(record, "TIME_STAMP")));
    }
    return 0;
}
