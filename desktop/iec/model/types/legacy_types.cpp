#include "desktop/iec/model/types/legacy_types.h"

#include "desktop/iec/model/types/type_list.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TCustomDataType) {
    c.Property("ObjectMark", &TCustomDataType::ObjectMark, &TCustomDataType::SetObjectMark);
    c.Property("TypeClass", &TCustomDataType::TypeClass);
    c.Property("TypeName", &TCustomDataType::GetItemName, &TCustomDataType::SetItemName);
    c.Field("TypeNo", &TCustomDataType::typeNo_).Default(kNoType);
    c.Field("Visible", &TCustomDataType::visible_).Default(true);
}

TCustomDataType::TCustomDataType(TTypeClass typeClass) : typeClass_{typeClass} {
    SetItemName("BOOL");
}

void TCustomDataType::FillBody(const TDataType& type) const {
    type.Container()->Holder().SetValue(holder_->GetValue());
}

void TCustomDataType::Init() {
    if (typeClass_ == tcEnum) SetInitValue(-1);
    if (typeClass_ == tcArray) holder_->SetArrayLen(1);
}

void TCustomDataType::Notification(TComponent& component, TOperation operation) {
    holder_.Notice(component, operation);
}

VELMORA_DESCRIBE(TBasicDataType) {}

VELMORA_DESCRIBE(TEnumDataType) {
    c.Object("Enums", &TEnumDataType::enums_);
    c.Property("InitValue", &TEnumDataType::InitValue, &TEnumDataType::SetInitValue);
}

void TEnumDataType::FillBody(const TDataType& type) const {
    type.AsEnum()->SetEnums(enums_);
    Inherited::FillBody(type);
}

VELMORA_DESCRIBE(TSubrangeDataType) {
    c.Field("Max", &TSubrangeDataType::max_).Default(0);
    c.Field("Min", &TSubrangeDataType::min_).Default(0);
    c.Property("InitValue", &TSubrangeDataType::InitValue, &TSubrangeDataType::SetInitValue);
}

void TSubrangeDataType::FillBody(const TDataType& type) const {
    type.AsSubrange()->SetBounds(min_, max_);
    Inherited::FillBody(type);
}

VELMORA_DESCRIBE(TArrayDataType) {
    using Self = TArrayDataType;
    const auto getDimCount = [](const Self& self) { return self.shape_.dimCount; };
    const auto setDimCount = [](Self& self, int count) { self.shape_.dimCount = count; };
    c.Field("ElementClass", &Self::elementClass_).Default(tcBasic);
    c.Field("ElementSize", &Self::elementSize_).Default(1);
    c.Field("ElementType", &Self::elementType_).Default(kLrealType);
    c.Property("DimCount", getDimCount, setDimCount).Type(DimCountType()).Default(1);
    for (const TDimProperty& property : kDimProperties) {
        const auto field = [property](Self& self) -> std::int32_t& {
            return self.shape_.dims[property.index].*property.field;
        };
        const auto set = [field](Self& self, std::int32_t value) { field(self) = value; };
        c.Property(property.name, field, set).Default(TDimPair{}.*property.field);
    }
}

void TArrayDataType::FillBody(const TDataType& type) const {
    TArrayDataTypeContainer& array = *type.AsArray();
    array.ReplaceElementTypeNo(elementType_);
    array.ReplaceElementTypeClass(elementClass_);
    array.SetShape(shape_);
    array.Holder().Assign(*holder_);
}

VELMORA_DESCRIBE(TStringDataType) {
    c.Field("MaxLen", &TStringDataType::maxLen_).Default(kMaxStringValueLength);
}

VELMORA_DESCRIBE(TUnitDataType) {
    c.Field("UnitKind", &TUnitDataType::unitKind_);
}

TDataType* TDataType::CreateFromLegacy(TTypeList* list, const TComponent* legacy) {
    if (legacy == nullptr) throw Exception{"Unassigned Obsolete Data Type"};
    const auto* const old = dynamic_cast<const TCustomDataType*>(legacy);
    if (old == nullptr) throw Exception{"Must be TCustomDataType"};

    const TTypeClass typeClass = old->TypeClass();
    const std::string description = typeClass == tcBlock ? std::string{} : TypeClassToStr(typeClass);
    Owned<TDataType> type{
        CreateType(nullptr, old->ObjectMark(), description, old->GetItemName(), typeClass, old->TypeNo())};
    if (type->Container() == nullptr) throw Exception{Format("Unsupported Data Type Class: %s", description)};
    old->FillBody(*type);
    if (list != nullptr) list->AddType(*type);
    return type.Detach();
}

}  // namespace velmora
