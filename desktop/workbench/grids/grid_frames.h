// The explorer's grid pages of the project tables. Each page is one data grid over the data set of the tree item it
// accepts; the cells convert through the column tables, and an accepted change is applied to the server at once.
#pragma once

#include "desktop/workbench/grids/columns/grid_columns.h"

class QWidget;

namespace velmora {

class TDataDBGridView;

// Makes the grid of the frame's table, its columns and its handlers; the grid follows the first project tree of the
// main window and shows the list of the items the frame accepts.
TDataDBGridView* MakeProjectGrid(GridFrame frame);
// Puts the grid pages into the shell's explorer.
void RegisterProjectGrids();

}  // namespace velmora
