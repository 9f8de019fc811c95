// How the variables and constants of a unit follow a data type that was edited.
#include "desktop/iec/model/units/program.h"

namespace velmora {
namespace {

bool IsOfType(const TCustomDeclaration& declaration, const TDataType& type) {
    const TDataType* const own = declaration.FindType();
    return declaration.TypeNo() == type.TypeNo() || (own != nullptr && own->DerivesFrom(type));
}

IecTypeNo CellTypeNo(const TDataType& type) {
    return type.AsArray() ? type.AsArray()->GetElementBasicTypeNo() : GetBasicTypeNo(type);
}

bool Holds(const TCustomInitValue& value, const TCustomInitValue& other, const TDataType& type) {
    return value.SameValue(other, type.TypeClass(), CellTypeNo(type));
}

void FollowInitValue(TCustomDeclaration& declaration, const TDataType& type, const TCustomInitValue& oldValue) {
    TCustomInitValue& value = declaration.InitValue();
    if (IsOfType(declaration, type)) {
        if (Holds(value, oldValue, type)) value.Assign(type.InitValue());
        return;
    }
    // An array of the type follows element by element, as the array type itself does.
    const TDataType* const own = declaration.FindType();
    if (own != nullptr && own->MatchesTypeNo(type.TypeNo())) {
        value.ReplaceArrayValues(oldValue.GetValue(), type.InitValue().GetValue(), GetBasicTypeNo(type));
    }
}

void FollowArrayDefinition(TCustomInitValue& value, const TDataType& type, const TDataType& oldType) {
    const TArrayDataTypeContainer& array = *type.AsArray();
    const TArrayDataTypeContainer* const old = oldType.AsArray();
    const bool reshaped =
        old == nullptr || old->DimCount() != array.DimCount() || old->GetElementCount() != array.GetElementCount();
    if (reshaped || Holds(value, oldType.InitValue(), type)) value.Assign(type.InitValue());
    value.SetArrayLen(array.GetElementCount());
}

void FollowDefinition(TCustomVar& variable, const TDataType& type, const TDataType& oldType) {
    if (!IsOfType(variable, type)) return;
    TCustomInitValue& value = variable.InitValue();
    if (type.AsArray()) {
        FollowArrayDefinition(value, type, oldType);
    } else if (value.GetOrdValue() == oldType.InitValue().GetOrdValue()) {
        value.Assign(type.InitValue());
    } else {
        value.TakeFromType(type.InitValue(), type.TypeClass());
    }
}

void Follow(TCustomDeclaration& declaration, const TypeChangeNotice& notice) {
    const TDataType& type = *notice.type;
    const bool isOwnType = declaration.TypeNo() == type.TypeNo();
    auto* const variable = dynamic_cast<TCustomVar*>(&declaration);
    switch (notice.kind) {
        case TTypeChangeKind::Deleted:
            if (isOwnType) declaration.ClearType();
            break;
        case TTypeChangeKind::InitValueChanged:
            if (notice.oldInitValue == nullptr || (variable == nullptr && type.TypeClass() != tcBasic)) break;
            FollowInitValue(declaration, type, *notice.oldInitValue);
            break;
        case TTypeChangeKind::DefinitionChanged:
            if (variable != nullptr && notice.oldType != nullptr) FollowDefinition(*variable, type, *notice.oldType);
            break;
        case TTypeChangeKind::ClassChanged:
            if (isOwnType) declaration.AssignType(&type);
            break;
        case TTypeChangeKind::Renamed: break;
    }
}

}  // namespace

void TCustomUnitContainer::DataTypeChanged(const TypeChangeNotice& notice) {
    if (!template_ || notice.type == nullptr) return;
    for (TCustomDeclaration* const declaration : template_->Declarations()) Follow(*declaration, notice);
    SetChanged(true);
}

void TProgram::DataTypeChanged(const TypeChangeNotice& notice) {
    Inherited::DataTypeChanged(notice);
    for (TCustomUnitContainer* const unit : Units()) unit->DataTypeChanged(notice);
}

}  // namespace velmora
