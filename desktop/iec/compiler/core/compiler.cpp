#include "desktop/iec/compiler/core/compiler.h"

#include <algorithm>

namespace velmora {

TCompileUnitRec* TCompiler::FindUnit(const TCustomUnitTemplate& unitTemplate) const {
    const auto found = std::ranges::find(units, &unitTemplate, &TCompileUnitRec::unitTemplate);
    return found == units.end() ? nullptr : found->get();
}

int TUnitScope::RegisterCall(const TCustomUnitTemplate& callee, std::string_view instanceName) const {
    const std::string instance{callee.UnitClass() == ucBlock ? instanceName : ""};
    std::string key = callee.UnitName() + ' ' + instance;
    if (const auto known = unit.calleeIndex.find(key); known != unit.calleeIndex.end()) return known->second;

    TCompileUnitRec* const record = compiler.FindUnit(callee);
    if (record == nullptr || record->IsProgram()) return -1;
    const int index = static_cast<int>(unit.callees.size());
    unit.callees.push_back({.unit = record, .instanceName = instance});
    unit.calleeIndex.emplace(std::move(key), index);
    return index;
}

bool TUnitScope::SetVarArrayInfo(TSyntaxNode& node) const {
    const TCompileType* const type = Types().FindType(node.typeNo);
    if (type == nullptr || type->typeClass < tcString) return false;
    if (type->typeClass != tcArray || !node.Is(TNodeClass::Var)) return true;

    const TCompileType* const element = Types().FindType(type->elementTypeNo);
    if (element == nullptr) return false;
    TVarRef& var = node.var;
    var.dims = type->root->AsArray()->Shape();
    var.declTypeNo = node.typeNo;
    var.elemTypeNo = element->typeNo;
    var.elemTypeClass = element->typeClass;
    const std::int32_t arrayId = Segment(var.segment)[var.index].value.Get<VmAddress>().index;
    node.value = TIecValue::Of(VmAddress{.segment = var.segment, .index = arrayId});
    return true;
}

}  // namespace velmora
