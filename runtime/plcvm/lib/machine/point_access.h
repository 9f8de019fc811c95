// A machine's access to the node's points and their retained records, by point index. Nothing is locked: in its turn
// of the work cycle the task is the only writer of the points that it changes.
// Results: 1 done; 0 nothing to do (index 0, no operative database, a refused write); -1 with EINVAL for an index
// outside the bound tables.
#pragma once

#include <cstdint>

#include "core/points/point_fields.h"
#include "core/records/dboper_image.h"
#include "platform/os/export.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora {

// Also -1 for a field without a numeric value.
VELMORA_API int VmGetPointFieldValue(const BoundMachine& machine, int index, int field, double& value);
VELMORA_API int VmGetPointValue(const BoundMachine& machine, int index, double& value);
VELMORA_API int VmGetPointStatus(const BoundMachine& machine, int index, std::int32_t& status);

// Rounds to the point's data type. Refused while the point is simulated or being calibrated.
VELMORA_API int VmSetPointValue(BoundMachine& machine, int index, double value);

// Turning simulation on clears the input faults.
VELMORA_API int VmSetPointStatus(BoundMachine& machine, int index, std::uint32_t status);

// Only the status and the value can be written; any other field gives -1.
VELMORA_API int VmSetPointFieldValue(BoundMachine& machine, int index, int field, double value);

// Gives the retained record's DboperFlags in place of 1.
VELMORA_API int VmReadDboperPoint(const BoundMachine& machine, int index, std::int32_t* status, double* value);

// These two give the result of the operative database in place of 1.
VELMORA_API int VmWriteDboperPoint(BoundMachine& machine, int index, FlagSet<DboperFlags> what, std::uint32_t status,
                                   double value);
int VmClearDboperPoint(BoundMachine& machine, int index, FlagSet<DboperFlags> what);

// The number in the point's configuration record, which is not its index once the point has been deleted.
int VmGetPointNo(const BoundMachine& machine, int index);

namespace vm {

bool IsPointIndex(const BoundMachine& machine, int index);

// After a failed access: blames the index, or else the field.
void RaisePointFault(BoundMachine& machine, int index, int field);

}  // namespace vm
}  // namespace velmora
