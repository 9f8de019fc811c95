#include "tools/probes/meters/record_print.h"

#include "core/format/formats.h"

namespace velmora::probe {

void PrintRecord(ByteView record, std::span<const RecordField> fields, int width, bool good) {
    for (const RecordField& field : fields) PrintValue(field.label, width, FieldText(record, field), good);
}

}  // namespace velmora::probe
