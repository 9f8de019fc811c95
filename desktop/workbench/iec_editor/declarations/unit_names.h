// The one way a function or function block of a program is renamed, whether in the unit tree's cell, through its
// properties or by Replace: the unit, its source header and its data type take the name, and the editor hears of it
// (the unit's interface changed, the unit got a new name, and for a block the declarations to repaint).
#pragma once

#include <string>
#include <string_view>

#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/units/program.h"

namespace velmora {

class TObject;

bool IsBlockUnit(const TCustomUnitContainer& unit);
// "функции" or "функционального блока".
std::string_view UnitWordOf(const TCustomUnitContainer& unit);

// Why the unit may not take that trimmed name, as the unit tree's cell editor words it; nothing when it may.
TNameFault CheckNewUnitName(const TCustomUnitContainer& unit, std::string_view name);
// As the replace step of the unit tree words it.
TNameFault CheckReplacedUnitName(const TCustomUnitContainer& unit, std::string_view name);

void RenameUnit(TCustomUnitContainer& unit, std::string_view name, TObject* sender);

}  // namespace velmora
