// The built-in severities and status bits, and the choice of the row that describes a severity or a status word.
// A table without storage (the default argument, or a table that the segment lacks) selects the built-in one.
#pragma once

#include <span>
#include <string_view>

#include "core/records/display.h"
#include "platform/os/export.h"

namespace velmora {

using SeverityTable = std::span<const SeverityRecord>;
using StatusBitTable = std::span<const StatusBitRecord>;

enum class StatusLookup : unsigned {
    ShortName = 0x1,
    NormalState = 0x2,  // a status without a known bit gets the row of the normal state
};
VELMORA_FLAGS(StatusLookup);

VELMORA_API SeverityTable ShmGetSeveritiesDef();
VELMORA_API StatusBitTable ShmGetStatusBitsDef();

// Copy the built-in row with exactly that key and return its index, or -1. Row 0 is not searched.
VELMORA_API int ShmGetSeverityDef(int severity, SeverityRecord& record);
VELMORA_API int ShmGetStatusBitDef(PointStatusWord mask, StatusBitRecord& record);

// By the highest row that is not above the severity, or else the lowest row. Empty or -1 when no row applies.
VELMORA_API std::string_view ShmGetSeverityName(int severity, SeverityTable table = {});
VELMORA_API int ShmGetSeverityColor(int severity, SeverityTable table = {}, int* textColor = nullptr);
VELMORA_API int ShmGetSeveritySound(int severity, SeverityTable table = {});

// By the row of highest priority among those of the bits that are set. Empty or -1 when no row applies.
VELMORA_API std::string_view ShmGetStatusName(PointStatusWord status, StatusBitTable table = {},
                                              FlagSet<StatusLookup> flags = {});
VELMORA_API int ShmGetStatusColor(PointStatusWord status, StatusBitTable table = {}, FlagSet<StatusLookup> flags = {});

}  // namespace velmora
