// Registers the shape elements of schemes.
#pragma once

namespace velmora {

class TElements;

void RegisterShapeClasses();
// Puts the palette items of the shapes on their designer page.
void AddShapePaletteItems(TElements& palette);

}  // namespace velmora
