// Everything the project tree registers before the first tree loads: the classes of its items by item type and the
// classes of its actions by name. Each branch adds its own registration call to RegisterProjectTreeClasses.
#pragma once

namespace velmora {

// Safe to call more than once.
void RegisterProjectTreeClasses();

}  // namespace velmora
