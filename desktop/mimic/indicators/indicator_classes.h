// Registers the indicator classes and the value view with their name prefixes and captions, after the scheme's own
// classes; a program that shows or edits schemes calls it once at start. The designer adds their palette items.
#pragma once

namespace velmora {

class TElements;

void RegisterIndicatorClasses();
// The bar and dial indicators on the page "Индикаторы", in their order, and the value view among the dynamic elements.
void AddIndicatorPaletteItems(TElements& palette);

}  // namespace velmora
