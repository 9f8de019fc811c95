// Lets the user pick a node in the dialog of the desktop library.
// The library is loaded only here, so the launcher's other uses work on a computer without it.
#pragma once

#include <optional>

#include "runtime/admin/common/startup_project.h"

namespace velmora {

// Nothing when the user has cancelled, or after an error has been reported.
std::optional<StartupProject> AskForProject();

}  // namespace velmora
