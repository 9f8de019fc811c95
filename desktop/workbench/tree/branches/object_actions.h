// The classes of the commands that create, link and switch project objects, registered by their names.
#pragma once

namespace velmora {

void RegisterObjectActions();

}  // namespace velmora
