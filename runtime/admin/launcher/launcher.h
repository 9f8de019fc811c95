// The program velmora: starts the nodes of the startup list or one that the user picks, or stops a running node.
// It does not supervise what it has started.
#pragma once

#include <span>
#include <string>

namespace velmora {

// Returns the exit code.
int LauncherMain(std::span<const std::string> words);

}  // namespace velmora
