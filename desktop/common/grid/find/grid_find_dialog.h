// Makes every grid's search show the common find dialog. A program that shows grids calls it once at start-up.
#pragma once

namespace velmora {

void InstallGridFindDialog();

}  // namespace velmora
