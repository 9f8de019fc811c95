#include "desktop/iec/model/types/type_list.h"

#include <algorithm>
#include <limits>
#include <map>

#include "desktop/iec/model/types/legacy_types.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

template <class Predicate>
std::vector<TDataType*> SelectParentsFirst(const TTypeList& list, Predicate selected) {
    std::vector<TDataType*> types = list.Items();
    std::erase_if(types, [&](const TDataType* type) { return !selected(*type); });
    std::ranges::stable_sort(types, {}, [](const TDataType* type) { return GetTypeAncestors(*type).size(); });
    return types;
}

struct ValueChange {
    Owned<TCustomInitValue> before;
    Owned<TCustomInitValue> after;

    ValueChange Clone() const { return {before->Clone(), after->Clone()}; }
};

}  // namespace

VELMORA_DESCRIBE(TTypeList) {}

int TTypeList::AddType(TDataType& type) {
    return type.Owner() == this ? IndexOfItem(&type) : Append(type);
}

TDataType& TTypeList::AddFunctionType(IecTypeNo unitId, std::string_view name, TUnitKind kind) {
    return NewUnitType(unitId, name, true, kind);
}

TDataType& TTypeList::AddBlockType(IecTypeNo unitId, std::string_view name, TUnitKind kind) {
    return NewUnitType(unitId, name, false, kind);
}

void TTypeList::Delete(int index) {
    const IecTypeNo deleted = GetItem(index).TypeNo();
    for (TDataType* const type : Items()) {
        if (type->HasParentType() && type->ParentTypeNo() == deleted) type->ReplaceParentTypeNo(kDeletedType);
        TArrayDataTypeContainer* const array = type->AsArray();
        if (array != nullptr && array->GetElementTypeNo() == deleted) array->SetElementTypeNo(kDeletedType);
    }
    Inherited::Delete(index);
}

void TTypeList::DeleteTypeNo(IecTypeNo typeNo) {
    Remove(FindByTypeNo(typeNo));
}

TDataType* TTypeList::FindByTypeNo(IecTypeNo typeNo) const {
    if (!std::exchange(indexed_, true)) {
        for (TDataType* const type : Items()) byNumber_.emplace(type->TypeNo(), type);
    }
    const auto found = byNumber_.find(typeNo);
    return found == byNumber_.end() ? nullptr : found->second;
}

IecTypeNo TTypeList::GetFreeTypeNo(IecTypeNo start) const {
    while (start != kDeletedType && FindByTypeNo(start) != nullptr) ++start;
    return start;
}

TDataType* TTypeList::FindEnumTypeOfValue(std::string_view name) const {
    if (const std::uint64_t stamp = EnumValuesStamp(); enumValuesStamp_ != stamp) {
        enumValues_.clear();
        for (const TDataType* const type : Items()) {
            if (type->TypeClass() != tcEnum || type->AsEnum() == nullptr) continue;
            for (const std::string& value : type->AsEnum()->Enums()) enumValues_.insert(value);
        }
        enumValuesStamp_ = stamp;
    }
    if (!enumValues_.contains(name)) return nullptr;
    // The first type in the list that has the value, as the list stands now.
    for (int index = 0; index < GetCount(); ++index) {
        TDataType& type = GetItem(index);
        if (type.TypeClass() == tcEnum && type.AsEnum() && type.AsEnum()->IndexOfEnum(name) >= 0) return &type;
    }
    return nullptr;
}

bool TTypeList::UsesTypeNo(IecTypeNo typeNo) const {
    return std::ranges::any_of(Items(), [typeNo](const TDataType* type) { return type->DerivesFromNo(typeNo); });
}

void TTypeList::FillNames(TStringList& names, EnumSet<TTypeClass> classes) const {
    for (TDataType* const type : Items()) {
        if (type->Visible() && type->TypeNo() != kAnyNumType && classes.Has(type->TypeClass()))
            names.Add(type->TypeName(), type);
    }
}

std::vector<TDataType*> TTypeList::CollectDerivedTypes(const TDataType& type) const {
    return SelectParentsFirst(*this,
                              [&](const TDataType& other) { return &other != &type && other.DerivesFrom(type); });
}

std::vector<TDataType*> TTypeList::CollectTypeUsers(const TDataType& type) const {
    return SelectParentsFirst(*this, [&](const TDataType& other) {
        return &other != &type && other.AsArray() && other.AsArray()->UsesTypeNo(type.TypeNo());
    });
}

void TTypeList::PropagateTypeChange(IecTypeNo typeNo) {
    const TDataType* const changed = FindTypeSeenFrom(*this, typeNo);
    if (changed == nullptr) return;
    for (TDataType* const derived : CollectDerivedTypes(*changed)) derived->RederiveFromParent();
    for (TDataType* const user : CollectTypeUsers(*changed)) user->AsArray()->RefreshElementType();
}

void TTypeList::PropagateInitValue(IecTypeNo typeNo, const TCustomInitValue& oldValue) {
    const TDataType* const changed = FindTypeSeenFrom(*this, typeNo);
    if (changed == nullptr) return;
    const ValueChange original{oldValue.Clone(), changed->InitValue().Clone()};

    // Each type follows the change of its own parent.
    std::map<IecTypeNo, ValueChange> changes;
    for (TDataType* const derived : CollectDerivedTypes(*changed)) {
        const auto parent = changes.find(derived->ParentTypeNo());
        ValueChange change = (parent != changes.end() ? parent->second : original).Clone();
        if (derived->Container()) derived->Container()->ReplaceInitValue(*change.before, *change.after);
        derived->SetChanged(true);
        changes.emplace(derived->TypeNo(), std::move(change));
    }
    for (TDataType* const user : CollectTypeUsers(*changed)) {
        user->AsArray()->ReplaceElementValues(typeNo, *original.before, *original.after);
    }
}

bool TTypeList::UpgradeLegacyTypes() {
    if (ComponentCount() == GetCount()) return false;

    std::vector<Owned<TComponent>> objects;
    while (ComponentCount() > 0) RemoveComponent(*objects.emplace_back(Components().back()));
    std::ranges::reverse(objects);

    bool converted = false;
    for (Owned<TComponent>& object : objects) {
        if (dynamic_cast<TDataType*>(object.Get()) != nullptr) {
            InsertComponent(*object.Detach());
        } else if (dynamic_cast<TCustomDataType*>(object.Get()) != nullptr) {
            TDataType::CreateFromLegacy(this, object.Get());
            converted = true;
        }
    }
    return converted;
}

void TTypeList::SetChanged(bool value) {
    changeStamp_ = changeStamp_ == std::numeric_limits<std::int32_t>::max() ? 0 : changeStamp_ + 1;
    Inherited::SetChanged(value);
}

void TTypeList::ItemInserted(TMarkedComponent& item) {
    Inherited::ItemInserted(item);
    auto* const type = dynamic_cast<TDataType*>(&item);
    if (indexed_ && type != nullptr) byNumber_.emplace(type->TypeNo(), type);
    enumValuesStamp_ = 0;
}

void TTypeList::ItemRemoved(TMarkedComponent& item) {
    Inherited::ItemRemoved(item);
    ForgetIndexes();
}

TDataType& TTypeList::NewUnitType(IecTypeNo unitId, std::string_view name, bool isFunction, TUnitKind kind) {
    TDataType& type = *TDataType::CreateType(this, {}, TypeClassToStr(tcBlock), name, tcBlock, unitId);
    type.SetVisible(!isFunction);
    type.AsUnit()->SetIsFunction(isFunction);
    type.AsUnit()->SetUnitKind(kind);
    return type;
}

void TTypeList::ForgetIndexes() {
    if (std::exchange(indexed_, false)) byNumber_.clear();
    enumValuesStamp_ = 0;
}

}  // namespace velmora
