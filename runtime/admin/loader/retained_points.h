// Fills a node's new retention image from its durable medium, from where the administrator gives the points their
// values back. Whatever cannot be restored is journaled and dropped: the load goes on without it.
#pragma once

#include "core/retention/dboper.h"

namespace velmora {

// Leaves the type of the medium that opened in the root entry.
void LoadRetainedPoints(RootEntry& root, const DboperHandle& image);

}  // namespace velmora
