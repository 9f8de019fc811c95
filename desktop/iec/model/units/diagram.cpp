#include "desktop/iec/model/units/diagram.h"

#include "desktop/iec/model/units/program.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

struct ElementRefs {
    THashedStringList constants;
    THashedStringList units;
    THashedStringList variables;
    int updateCount = 0;
};

ElementRefs& Refs() {
    static ElementRefs refs;
    return refs;
}

}  // namespace

TCustomUnitContainer* GetDiagramUnit(const TComponent& element) {
    const auto* const diagram = dynamic_cast<const IUnitDiagram*>(element.Owner());
    if (diagram == nullptr) return nullptr;
    return diagram->DiagramUnit() != nullptr ? diagram->DiagramUnit() : diagram->DiagramProgram();
}

TDiagramUpgrader& DiagramUpgrader() {
    static TDiagramUpgrader upgrader;
    return upgrader;
}

std::string FbdPinName(FbdPinKind kind, std::string_view elementName, int pin) {
    switch (kind) {
        case FbdPinKind::VarInput: return Format("%s.IN", elementName);
        case FbdPinKind::VarOutput:
        case FbdPinKind::ConstOutput: return Format("%s.OUT", elementName);
        case FbdPinKind::UnitInput: return Format("%s.IN%d", elementName, pin);
        case FbdPinKind::UnitOutput: return Format("%s.OUT%d", elementName, pin);
        default: return std::string{elementName};
    }
}

THashedStringList& GetConstElementRefs() {
    return Refs().constants;
}

THashedStringList& GetUnitElementRefs() {
    return Refs().units;
}

THashedStringList& GetVarElementRefs() {
    return Refs().variables;
}

void BeginElementRefsUpdate() {
    ++Refs().updateCount;
}

void EndElementRefsUpdate() {
    ElementRefs& refs = Refs();
    if (refs.updateCount > 0 && --refs.updateCount > 0) return;
    refs.constants.Clear();
    refs.units.Clear();
    refs.variables.Clear();
}

}  // namespace velmora
