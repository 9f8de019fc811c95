// Makes a running node load its configuration again, as if the project server had announced a change.
// Another program may call it too (link forceupdate_internals): messages go to the caller's log at level 1.
#pragma once

#include <span>
#include <string>

namespace velmora {

// The words are CP1251, the program's name first. Returns the exit code.
int ForceUpdateMain(std::span<const std::string> words);

}  // namespace velmora
