// Registers the range inputs of schemes: the track bar and the up-down.
#pragma once

namespace velmora {

class TElements;

void RegisterRangeClasses();
// Puts the up-down and then the track bar on the controls page of the designer's palette.
void AddRangePaletteItems(TElements& palette);

}  // namespace velmora
