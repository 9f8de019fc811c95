// Registers the tanks of schemes: the freely edited body of revolution and the standard shapes.
#pragma once

namespace velmora {

class TElements;

void RegisterTankClasses();
// Puts the palette items of the tanks on their designer page, after the tube pieces.
void AddTankPaletteItems(TElements& palette);

}  // namespace velmora
