// Lets the event grids and archive elements of schemes open their dialogs; a program that shows schemes calls it
// once at start.
#pragma once

namespace velmora {

void InstallViewDialogs();

}  // namespace velmora
