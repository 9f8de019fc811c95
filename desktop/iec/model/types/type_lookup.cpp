#include "desktop/iec/model/types/type_lookup.h"

#include <algorithm>
#include <array>

#include "desktop/iec/model/units/program.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

// In the order of the search. A list that is not seen is null.
using Scope = std::array<const TTypeList*, 3>;

Scope ScopeOf(const TCustomUnitContainer* unit, TUnitKind kind = ukUser) {
    switch (kind) {
        case ukStd:
        case ukVelLib:
        case ukExtLib: return {&GetTypeList()};
        case ukLib: return {&GetLibraries().Types(), &GetTypeList()};
        case ukUser: break;
        default: return {};
    }
    const bool hasTypes = unit != nullptr && unit->Template() != nullptr;
    return {hasTypes ? &unit->Template()->Types() : nullptr, &GetLibraries().Types(), &GetTypeList()};
}

template <class Key>
TDataType* FindIn(const Scope& scope, TDataType* (TTypeList::*find)(Key) const, Key key) {
    for (const TTypeList* const list : scope) {
        if (TDataType* const type = list != nullptr ? (list->*find)(key) : nullptr) return type;
    }
    return nullptr;
}

}  // namespace

TTypeList& GetTypeList() {
    static const Owned<TTypeList> list = NewOwned<TTypeList>();
    return *list;
}

void CreateBasicTypes() {
    for (const TBasicTypeEntry& entry : GetBasicTypeTable()) {
        if (!IsSupportedType(entry.typeNo)) continue;
        TDataType* const type =
            TDataType::CreateType(&GetTypeList(), entry.mark, entry.description, entry.name, tcBasic, entry.typeNo);
        type->SetVisible(!type->IsGeneric());
    }
}

TDataType* FindTypeByNo(IecTypeNo typeNo, const TCustomUnitContainer* unit) {
    return FindTypeByNoForKind(typeNo, unit, ukUser);
}

TDataType* FindTypeByName(std::string_view name, const TCustomUnitContainer* unit) {
    return FindIn<std::string_view>(ScopeOf(unit), &TTypeList::FindByName, name);
}

TDataType* FindTypeByMark(std::string_view mark, const TCustomUnitContainer* unit) {
    return FindIn<std::string_view>(ScopeOf(unit), &TTypeList::FindByMark, mark);
}

TDataType* FindTypeSeenFrom(const TComponent& object, IecTypeNo typeNo) {
    return FindTypeByNo(typeNo, GetOwnerProgram(object));
}

TDataType* FindTypeByNoForKind(IecTypeNo typeNo, const TCustomUnitContainer* unit, TUnitKind kind) {
    return NamesAType(typeNo) ? FindIn(ScopeOf(unit, kind), &TTypeList::FindByTypeNo, typeNo) : nullptr;
}

TDataType* FindTypeByNameForKind(std::string_view name, const TCustomUnitContainer* unit, TUnitKind kind) {
    if (kind == ukUser && unit == nullptr) return nullptr;
    return FindIn<std::string_view>(ScopeOf(unit, kind), &TTypeList::FindByName, name);
}

TBlock* FindBlockUnitOfType(const TDataType& type) {
    TProgram* const program = GetOwnerProgram(type);
    const bool isUserUnit = type.AsUnit() != nullptr && type.AsUnit()->UnitKind() == ukUser;
    return isUserUnit && program != nullptr ? program->FindBlockById(type.TypeNo()) : nullptr;
}

bool IsTypeNoUsed(IecTypeNo typeNo, const TCustomUnitContainer* unit) {
    return std::ranges::any_of(ScopeOf(unit),
                               [typeNo](const TTypeList* list) { return list != nullptr && list->UsesTypeNo(typeNo); });
}

std::vector<TDataType*> CollectTypes(const TCustomUnitContainer* unit, const TDataType* leaveOut) {
    Scope scope = ScopeOf(unit);
    std::ranges::reverse(scope);
    std::vector<TDataType*> types;
    for (const TTypeList* const list : scope) {
        if (list == nullptr) continue;
        for (TDataType* const type : list->Items()) {
            if (type != leaveOut && type->Visible() && type->TypeClass() != tcBlock) types.push_back(type);
        }
    }
    return types;
}

void CollectTypesForDerived(TStringList& names, const TCustomUnitContainer* unit, bool withDefinitions,
                            const TDataType* leaveOut) {
    for (TDataType* const type : CollectTypes(unit, leaveOut)) {
        const bool defined = withDefinitions && type->Owner() != &GetTypeList();
        names.Add(defined ? Format("%s = %s", type->TypeName(), type->GetDefinitionText()) : type->TypeName(), type);
    }
}

bool IsNegatableDataType(const TDataType* type) {
    const IecTypeNo basic = type != nullptr ? GetBasicTypeNo(*type) : kNoType;
    return basic == kBoolType || IsIntegerTypeNo(basic);
}

bool IsNegatableType(IecTypeNo typeNo, const TCustomUnitContainer* unit) {
    return IsNegatableDataType(FindTypeByNo(typeNo, unit));
}

void FillPinNegationChoices(const TDataType* type, bool isBlock, bool isInput, TStringList& choices) {
    if (!IsNegatableDataType(type) || type->TypeClass() != tcBasic) return;
    choices.Add(PinNegationToStr(TPinParam::None));
    choices.Add(PinNegationToStr(TPinParam::Not));
    if (!isBlock || !isInput || GetBasicTypeNo(*type) != kBoolType) return;
    choices.Add(PinNegationToStr(TPinParam::RisingEdge));
    choices.Add(PinNegationToStr(TPinParam::FallingEdge));
}

void FillPinNegationChoicesByNo(IecTypeNo typeNo, const TCustomUnitContainer* unit, bool isBlock, bool isInput,
                                TStringList& choices) {
    FillPinNegationChoices(FindTypeByNo(typeNo, unit), isBlock, isInput, choices);
}

}  // namespace velmora
