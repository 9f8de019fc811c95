// Registers the trend and event elements with their name prefixes and captions, after the scheme's own classes, and
// puts them on the designer's palette page of trends and events.
#pragma once

namespace velmora {

class TElements;

void RegisterViewClasses();
void AddViewPaletteItems(TElements& palette);

}  // namespace velmora
