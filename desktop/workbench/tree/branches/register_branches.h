// The item classes of the tree's branches, registered with the tree by one call before any tree loads.
#pragma once

namespace velmora {

// Idempotent.
void RegisterProjectTreeBranches();

}  // namespace velmora
