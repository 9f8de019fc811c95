// The program runtimeadmin: runs one node of one project. It starts, clocks and stops every other process of the
// node, and has each new configuration loaded and switched in. See docs/reference/administrator.md.
#pragma once

#include <span>
#include <string>

namespace velmora {

// Returns the exit code: 0 after a STOP or the usage text, 1 when the node could not be started.
int AdministratorMain(std::span<const std::string> words);

}  // namespace velmora
