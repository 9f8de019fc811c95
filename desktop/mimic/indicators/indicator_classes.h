// Registers the indicator classes and the value view with their name prefixes and captions, after the scheme's own
// classes; a program that shows or edits schemes calls it once at start.
#pragma once

namespace velmora {

void RegisterIndicatorClasses();

}  // namespace velmora
