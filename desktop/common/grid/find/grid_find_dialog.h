// Makes every grid's search show the common find dialog. The desktop programs' application object calls it.
#pragma once

#include "desktop/common/grid/grid_find.h"

namespace velmora {

// Returns the runner it replaces.
TGridFindDialog::Runner InstallGridFindDialog();

}  // namespace velmora
