// Filter expressions, compiled and run over a row.
#include "platform/data/rows/row_filter.h"
#include "platform/os/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const RowStore store{{.fields = {{.name = "ID"}, {.name = "NAME", .type = FieldType::String}, {.name = "NODE"}},
                          .rows = {Record::Of({1, "pump", Variant::Null()})}},
                         {}};
    try {
        RowFilter{AsText(std::as_bytes(std::span{data, size})), store.Columns(), size % 2 == 0}.Accepts(store, 0);
    } catch (const Exception&) {
        // A refusal is a sound outcome.
    }
    return 0;
}
