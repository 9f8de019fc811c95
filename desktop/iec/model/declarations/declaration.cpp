#include "desktop/iec/model/declarations/declaration.h"

#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/values/value_text.h"

namespace velmora {

std::string TCustomDeclaration::GetNamePath() const {
    const TCustomUnitContainer* const unit = GetOwnerUnit(*this);
    return unit != nullptr ? unit->GetNamePath() + '.' + ItemName() : ItemName();
}

TDataType* TCustomDeclaration::FindType() const {
    if (IsEmbedded()) return GetTypeList().FindByTypeNo(typeNo_);
    const TCustomUnitTemplate* const unit = GetOwnerTemplate(*this);
    const TProgram* const program = GetOwnerProgram(*this);
    if (unit == nullptr || (unit->UnitKind() == ukUser && program == nullptr)) return nullptr;
    return FindTypeByNoForKind(typeNo_, program, unit->UnitKind());
}

std::string TCustomDeclaration::GetTypeName() const {
    const TDataType* const type = FindType();
    return type != nullptr ? type->TypeName() : std::string{kUnknownText};
}

void TCustomDeclaration::SetTypeNo(IecTypeNo typeNo) {
    if (IsLoading()) {
        typeNo_ = typeNo;
        typeNoWasRead_ = true;
        return;
    }
    if (typeNo == typeNo_) return;
    if (!NamesAType(typeNo)) return ClearType();
    const TDataType* const type = FindTypeSeenFrom(*this, typeNo);
    if (type == nullptr) ThrowUnknownTypeNo(typeNo);
    CheckTypeIsAllowed(*type);
    AssignType(type);
}

void TCustomDeclaration::ClearType() {
    if (!NamesAType(typeNo_)) return;
    typeNo_ = kDeletedType;
    typeClass_ = tcNone;
    ResetInitValue();
}

void TCustomDeclaration::AssignType(const TDataType* type, bool onlyWhenDifferent) {
    if (type == nullptr || (onlyWhenDifferent && type->TypeNo() == typeNo_)) return;
    const bool convertible = typeClass_ == tcBasic && type->TypeClass() == tcBasic;
    const TIecValue converted = convertible ? ValueAs(*type) : TIecValue{};
    typeNo_ = type->TypeNo();
    typeClass_ = type->TypeClass();
    if (convertible) {
        value_->SetValue(converted);
    } else {
        value_->Assign(type->InitValue());
    }
}

bool TCustomDeclaration::RenumberType() {
    if (!typeNoWasRead_) return false;
    const IecTypeNo old = std::exchange(typeNo_, ConvertOldTypeNo(typeNo_));
    return old != typeNo_;
}

void TCustomDeclaration::ResetInitValue() {
    if (const TDataType* const type = FindType()) {
        value_->Assign(type->InitValue());
    } else {
        value_->Clear();
    }
}

TPointLinkState TCustomDeclaration::GetPointLinkState() const {
    using enum TPointLinkState;
    if (pointId_ < 0) return PointDeleted;
    if (pointId_ == 0) return pointField_ == 0 && pointAccess_ == 0 ? None : NoPoint;
    if (pointField_ == 0) return NoField;
    return pointAccess_ == 0 ? NoAccess : Complete;
}

bool TCustomDeclaration::ClearPointLinks(bool report) {
    if (GetPointLinkState() == TPointLinkState::None) return false;
    pointId_ = 0;
    pointField_ = 0;
    pointAccess_ = 0;
    if (report) ReportClearedLinks();
    SetChanged(true);
    return true;
}

void TCustomDeclaration::SetChanged(bool value) {
    Inherited::SetChanged(value);
    if (!value) value_->SetChanged(false);
}

void TCustomDeclaration::GetChildren(TComponentList& children, const TComponent*) {
    children.push_back(&*value_);
}

void TCustomDeclaration::Notification(TComponent& component, TOperation operation) {
    value_.Notice(component, operation);
}

void TCustomDeclaration::AssignDeclaration(const TCustomDeclaration& source) {
    typeNo_ = source.typeNo_;
    pointId_ = source.pointId_;
    pointField_ = source.pointField_;
    pointAccess_ = source.pointAccess_;
    calcBase_ = source.calcBase_;
    value_->Assign(*source.value_);
    SetObjectMark(source.ObjectMark());
    SetItemName(source.ItemName());
}

void TCustomDeclaration::ReadTypeClass(TTypeClass typeClass) {
    if (IsLoading()) typeClass_ = typeClass;
}

std::optional<std::string> TCustomDeclaration::BasicValueText() const {
    if (typeNo_ == kStringType) return value_->GetStringValue();
    if (IsElementaryType(typeNo_)) return TypedValueToStrBase(typeNo_, value_->GetValue(), calcBase_);
    const TDataType* const type = FindType();
    if (type == nullptr || !type->HasParentType()) return std::nullopt;
    return TypedValueToStr(GetBasicTypeNo(*type), value_->GetValue());
}

// A value that was left at its type's initial one follows the new type's, unless both types are elementary.
TIecValue TCustomDeclaration::ValueAs(const TDataType& type) const {
    TIecValue value = value_->GetValue();
    IecTypeNo from = typeNo_;
    if (!IsElementaryType(typeNo_) || !IsElementaryType(type.TypeNo())) {
        const TDataType* const old = FindType();
        if (old == nullptr) return type.InitValue().GetValue();
        from = GetBasicTypeNo(*old);
        if (!TypedValuesNotEqual(value, old->InitValue().GetValue(), from)) return type.InitValue().GetValue();
    }
    ConvertTypedValue(from, GetBasicTypeNo(type), value);
    return value;
}

}  // namespace velmora
