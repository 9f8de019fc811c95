// Brings the last-known-good copy back into a new conf segment, at the first load of an administrator.
// Both steps journal their course and the reason of a failure.
#pragma once

#include <optional>

#include "runtime/admin/dbsave/format.h"

namespace velmora {

// The limits that the copy was saved with, for when no server tells them.
std::optional<ConfLimits> ReadDbsaveLimits(const DbsaveOwner& owner);

// False unless the whole copy was restored. A damaged table is left empty with kErasedIdno, here and in the file;
// the others stay restored, so that a server need only send the rest.
bool RestoreDbsave(const DbsaveOwner& owner, const TablePointers& conf);

}  // namespace velmora
