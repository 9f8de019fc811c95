// Registers the action and input elements of schemes: the scheme action, buttons, check boxes and radio buttons.
#pragma once

namespace velmora {

class TElements;

void RegisterControlClasses();
// Puts the palette items of these elements on their designer pages.
void AddControlPaletteItems(TElements& palette);

}  // namespace velmora
