// The little that the model needs of function block diagrams, whose code lies above it, and the lists that diagrams
// fill while many of their elements are updated at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/string_list.h"

namespace velmora {

class TComponent;
class TCustomUnitContainer;
class TProgram;

// Implemented by the component that owns a diagram's elements.
class IUnitDiagram {
public:
    virtual ~IUnitDiagram() = default;

    virtual TProgram* DiagramProgram() const = 0;
    virtual TCustomUnitContainer* DiagramUnit() const = 0;  // null for the program's own diagram
    virtual bool HasLabel(std::string_view name) const = 0;
};

// The unit, or else the program, of the diagram that owns the element.
TCustomUnitContainer* GetDiagramUnit(const TComponent& element);

// Reads the unit's old diagram, resolves and docks its elements, and gives its new text. The conversion mode and
// the update of element references are on meanwhile. Without an upgrader an old diagram fails the load.
using TDiagramUpgrader = std::function<std::string(TCustomUnitContainer& unit)>;
TDiagramUpgrader& DiagramUpgrader();

enum class FbdPinKind : std::uint8_t { None, VarInput, VarOutput, ConstOutput, UnitInput, UnitOutput, Junction };
// "ADD1.IN2"
std::string FbdPinName(FbdPinKind kind, std::string_view elementName, int pin);

// Elements by the name that they refer to. The outermost EndElementRefsUpdate empties all three.
THashedStringList& GetConstElementRefs();
THashedStringList& GetUnitElementRefs();
THashedStringList& GetVarElementRefs();
void BeginElementRefsUpdate();
void EndElementRefsUpdate();

}  // namespace velmora
