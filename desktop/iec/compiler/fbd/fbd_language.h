// Function block diagrams in the compiler: a unit's stored diagram is read into a copy of its own, bound, checked
// and translated into the same syntax tree as Structured Text. Every program that compiles calls
// RegisterFbdLanguage once at start, which also lets old programs convert their diagrams.
#pragma once

#include <string>

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

void RegisterFbdLanguage();

// The root of the unit's statements, or null after an error, which is then among the messages.
TNodePtr TranslateDiagram(TUnitScope scope);
// The unit's old diagram, read, bound, docked and written anew.
std::string UpgradeDiagramText(TCustomUnitContainer& unit);

}  // namespace velmora
