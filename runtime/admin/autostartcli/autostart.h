// Lists and edits project.cfg, the nodes that this computer starts, without a desktop.
// Another program may call it too (link autostartcli_internals): messages go to the caller's log at level 1.
#pragma once

#include <span>
#include <string>

#include "platform/os/descriptor.h"

namespace velmora {

// The words are CP1251, the program's name first. `stop` breaks off a talk with the server. Returns the exit code.
int AutostartMain(std::span<const std::string> words, int stop = kNoDescriptor);

}  // namespace velmora
