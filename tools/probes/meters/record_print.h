// The lines of a probe's print of one raw record: "<label padded><value>\t\tGOOD", each field read by its kind.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "drivers/devices/common/record_fields.h"
#include "tools/probes/frame/devices.h"

namespace velmora::probe {

void PrintRecord(ByteView record, std::span<const RecordField> fields, int width, bool good);

}  // namespace velmora::probe
