#include "desktop/iec/model/exchange/transfer.h"

#include <algorithm>

#include "desktop/iec/model/types/type_lookup.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/sequence.h"

namespace velmora {
namespace {

void CollectDeclarationExport(TCustomDeclaration& declaration, TComponentList& exported, TIecExchangeInfo& info) {
    TDataType* const type = declaration.FindType();
    if (type == nullptr) throw Exception{Format("Неизвестный тип данных (%d)"_cp, declaration.TypeNo())};
    AddExportObject(exported, FindBlockUnitOfType(*type), info);
    CollectTypeExport(*type, exported, info);
    AddExportObject(exported, &declaration, info);
}

void ReplaceReferences(TDataType& type, IecTypeNo oldNo, IecTypeNo newNo) {
    if (type.HasParentType() && type.ParentTypeNo() == oldNo) type.ReplaceParentTypeNo(newNo);
    if (type.AsArray() && type.AsArray()->GetElementTypeNo() == oldNo) type.AsArray()->ReplaceElementTypeNo(newNo);
    std::ranges::replace(type.ancestorNumbers, oldNo, newNo);
}

}  // namespace

void AddExportObject(TComponentList& exported, TComponent* object, TIecExchangeInfo& info) {
    if (object == nullptr) return;
    const TIecExchangeObjectType kind = GetExchangeObjectKind(*object);
    if (kind == TIecExchangeObjectType::eoUnknown) {
        throw Exception{Format("Неизвестный класс объекта для экспорта: %s"_cp, object->ClassName())};
    }
    exported.push_back(object);
    info.AddObjectType(kind);
}

void AddExportObjects(TComponentList& exported, std::span<TComponent* const> objects, TIecExchangeInfo& info) {
    for (TComponent* const object : objects) AddExportObject(exported, object, info);
}

void CollectTypeExport(TDataType& type, TComponentList& exported, TIecExchangeInfo& info) {
    TDataTypes types;
    AddTypeWithDeps(types, type);
    SortTypesByDependency(types);
    for (TDataType* const needed : types) AddExportObject(exported, needed, info);
}

void CollectConstExport(TCustomConst& constant, TComponentList& exported, TIecExchangeInfo& info) {
    CollectDeclarationExport(constant, exported, info);
}

void CollectVarExport(TCustomVar& variable, TComponentList& exported, TIecExchangeInfo& info) {
    CollectDeclarationExport(variable, exported, info);
}

void AddUniqueType(TDataTypes& types, TDataType& type) {
    if (IndexOfElement(types, &type) < 0) types.push_back(&type);
}

void AddTypeWithDeps(TDataTypes& types, TDataType& type) {
    constexpr EnumSet<TTypeClass> kExportable{tcBasic, tcEnum, tcSubrange, tcArray};
    if (!kExportable.Has(type.TypeClass())) return;
    if (const TArrayDataTypeContainer* const array = type.AsArray()) {
        TDataType* const element = array->FindElementType();
        if (element == nullptr) {
            throw Exception{
                Format("Неизвестный номер типа данных элемента массива (%d)"_cp, array->GetElementTypeNo())};
        }
        AddUniqueType(types, *element);
    }
    AddUniqueType(types, type);
}

void SortTypesByDependency(TDataTypes& types) {
    TDataTypes ordered;
    for (TDataType* const type : std::exchange(types, {})) {
        const auto needsIt = [type](const TDataType* placed) { return placed->MatchesTypeNo(type->TypeNo()); };
        ordered.insert(std::ranges::find_if(ordered, needsIt), type);
    }
    for (TDataType* const type : ordered) {
        for (TDataType* const ancestor : GetTypeAncestors(*type, true)) AddUniqueType(types, *ancestor);
        AddUniqueType(types, *type);
    }
}

int CompareTypeDerivation(const TDataType& first, const TDataType& second) {
    return int{first.HasParentType()} | int{second.HasParentType()} << 1;
}

void SetTypesRequireInsert(const TDataTypes& types, bool required) {
    for (TDataType* const type : types) type->Import_RequareInsert = required;
}

void CollectTypeAncestors(std::span<TComponent* const> transfer, int position) {
    CheckIndex(position, static_cast<int>(transfer.size()));
    auto& type = As<TDataType>(*transfer[position]);
    type.ancestorNumbers.clear();
    IecTypeNo parentNo = type.ParentTypeNo();
    while (--position > 0 && parentNo != kNoType) {
        const auto* const earlier = dynamic_cast<const TDataType*>(transfer[position]);
        if (earlier == nullptr || earlier->TypeNo() != parentNo) continue;
        type.ancestorNumbers.push_back(std::exchange(parentNo, earlier->ParentTypeNo()));
    }
}

void ReplaceTypeNo(std::span<TComponent* const> transfer, int firstPosition, IecTypeNo oldNo, IecTypeNo newNo) {
    for (TComponent* const object : transfer.subspan(std::min<std::size_t>(firstPosition, transfer.size()))) {
        if (auto* const type = dynamic_cast<TDataType*>(object)) ReplaceReferences(*type, oldNo, newNo);
        auto* const declaration = dynamic_cast<TCustomDeclaration*>(object);
        if (declaration != nullptr && declaration->TypeNo() == oldNo) declaration->ReplaceTypeNo(newNo);
    }
}

void ReplaceTypeNos(TComponent& object, const TTypeNoMap& numbers) {
    const auto renumbered = [&numbers](IecTypeNo typeNo) {
        const auto found = numbers.find(typeNo);
        return found != numbers.end() ? found->second : typeNo;
    };
    if (auto* const type = dynamic_cast<TDataType*>(&object)) {
        if (type->HasParentType()) type->ReplaceParentTypeNo(renumbered(type->ParentTypeNo()));
        if (TArrayDataTypeContainer* const array = type->AsArray()) {
            array->ReplaceElementTypeNo(renumbered(array->GetElementTypeNo()));
        }
        std::ranges::transform(type->ancestorNumbers, type->ancestorNumbers.begin(), renumbered);
    }
    if (auto* const declaration = dynamic_cast<TCustomDeclaration*>(&object)) {
        declaration->ReplaceTypeNo(renumbered(declaration->TypeNo()));
    }
}

// Without a free number the type would take the number that marks a deleted type.
void AddTypeWithNewNo(TDataType& type, std::string_view name, TTypeList& list, IecTypeNo start) {
    const IecTypeNo typeNo = list.GetFreeTypeNo(start);
    if (typeNo == kDeletedType) throw Exception{"Нет свободного номера для нового типа данных"_cp};
    type.ReplaceTypeNo(typeNo);
    type.SetTypeName(name);
    type.SetObjectMark(CreateGUIDText());
    list.AddType(type);
}

}  // namespace velmora
