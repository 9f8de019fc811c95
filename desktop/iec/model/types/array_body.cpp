#include <algorithm>

#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/types/type_bodies.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/values/value_text.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"

namespace velmora {

const TypeInfo& DimCountType() {
    static const TypeInfo type = IntegerType("TDimCount", 1, kMaxDimCount);
    return type;
}

VELMORA_DESCRIBE(TArrayDataTypeContainer) {
    using Self = TArrayDataTypeContainer;
    const auto readClass = [](Self& self, TTypeClass typeClass) {
        self.elementTypeClass_ = self.IsLoading() ? typeClass : tcBasic;
    };
    c.Property("ElementSize", &Self::ElementSize);
    c.Property("ElementTypeClass", &Self::ElementTypeClass, readClass).Default(tcBasic);
    c.Property("ElementTypeNo", &Self::GetElementTypeNo, &Self::SetElementTypeNo).Default(kLrealType);
    c.Property("DimCount", &Self::DimCount, &Self::SetDimCount).Type(DimCountType()).Default(1);
    for (const TDimProperty& property : kDimProperties) {
        const auto get = [property](const Self& self) { return self.shape_.dims[property.index].*property.field; };
        const auto set = [property](Self& self, std::int32_t value) { self.SetDimField(property, value); };
        c.Property(property.name, get, set).Default(TDimPair{}.*property.field);
    }
}

TDimPair TArrayDataTypeContainer::GetDim(int dimension) const {
    CheckModelIndex(dimension - 1, kMaxDimCount);
    return shape_.dims[dimension - 1];
}

void TArrayDataTypeContainer::SetShape(const TArrayShape& shape) {
    if (shape == shape_) return;
    const int length = IsLoading() ? Holder().ArrayLen() : shape.ElementCount();
    shape_ = shape;
    Holder().SetArrayLen(length);
    SetChanged(true);
}

void TArrayDataTypeContainer::SetDimCount(int count) {
    SetShape({count, shape_.dims});
}

void TArrayDataTypeContainer::SetDim(int dimension, std::int32_t low, std::int32_t count) {
    if (dimension < 1 || dimension > std::ssize(shape_.UsedDims())) return;
    TArrayShape shape = shape_;
    shape.dims[dimension - 1] = {low, count};
    SetShape(shape);
}

TDataType* TArrayDataTypeContainer::FindElementType() const {
    return FindTypeSeenFrom(*this, elementTypeNo_);
}

IecTypeNo TArrayDataTypeContainer::GetElementBasicTypeNo() const {
    const TDataType* const element = FindElementType();
    return element != nullptr ? GetBasicTypeNo(*element) : kNoType;
}

void TArrayDataTypeContainer::SetElementTypeNo(IecTypeNo typeNo) {
    if (IsLoading()) return ReplaceElementTypeNo(TypeNoAsRead(typeNo));
    if (typeNo == elementTypeNo_) return;
    if (NamesAType(typeNo)) {
        const TDataType* const type = FindTypeSeenFrom(*this, typeNo);
        if (type == nullptr || type->TypeClass() != tcBasic) ThrowUnknownTypeNo(typeNo);
    }
    StoreElementType(typeNo);
}

void TArrayDataTypeContainer::SetElementType(const TDataType* type, bool fill) {
    if (type == nullptr || type->TypeClass() != tcBasic || type->TypeNo() == elementTypeNo_) return;
    StoreElementType(type->TypeNo());
    if (fill) Holder().FillArray(type->InitValue().GetValue());
}

void TArrayDataTypeContainer::RefreshElementType() {
    if (elementTypeNo_ != kNoType) StoreElementType(elementTypeNo_);
}

bool TArrayDataTypeContainer::UsesTypeNo(IecTypeNo typeNo) const {
    const TDataType* const element = FindElementType();
    return elementTypeNo_ == typeNo || (element != nullptr && element->DerivesFromNo(typeNo));
}

std::vector<TDataType*> TArrayDataTypeContainer::CollectDependencies() const {
    TDataType* const element = FindElementType();
    if (element == nullptr) return {};
    return element->HasParentType() ? GetTypeAncestors(*element) : std::vector{element};
}

void TArrayDataTypeContainer::ReplaceElementValues(IecTypeNo typeNo, const TCustomInitValue& oldValue,
                                                   const TCustomInitValue& newValue) {
    if (UsesTypeNo(typeNo))
        Holder().ReplaceArrayValues(oldValue.GetValue(), newValue.GetValue(), GetElementBasicTypeNo());
}

void TArrayDataTypeContainer::ResetBody() {
    elementTypeNo_ = kLrealType;
    elementTypeClass_ = tcBasic;
    shape_ = {};
    ResetInitValue();
}

void TArrayDataTypeContainer::ClearBody() {
    ResetBody();
    SetChanged(true);
}

// Arrays of different dimension counts are compared by their elements alone.
bool TArrayDataTypeContainer::SameBody(const TDataTypeContainer& other) const {
    const auto* const body = dynamic_cast<const TArrayDataTypeContainer*>(&other);
    if (body == nullptr || elementTypeNo_ != body->elementTypeNo_ || elementTypeClass_ != body->elementTypeClass_)
        return false;
    if (DimCount() == body->DimCount() && !std::ranges::equal(shape_.UsedDims(), body->shape_.UsedDims())) return false;
    return Holder().SameValue(body->Holder(), tcArray, GetElementBasicTypeNo());
}

std::string TArrayDataTypeContainer::GetBodyText() const {
    std::vector<std::string> ranges;
    for (const TDimPair& dim : shape_.UsedDims()) ranges.push_back(Format("%d..%d", dim.low, dim.High()));
    const TDataType* const element = FindElementType();
    const std::string_view elementName = element != nullptr ? std::string_view{element->TypeName()} : kUnknownText;
    return Format("%s [%s] of %s", TypeClassToStr(tcArray), JoinTexts(ranges, ", "), elementName);
}

std::string TArrayDataTypeContainer::GetInitValueText() const {
    return ArrayValuesToStr(shape_, GetElementBasicTypeNo(), Holder().ArrayValues());
}

void TArrayDataTypeContainer::ReplaceInitValue(TCustomInitValue& oldValue, TCustomInitValue& newValue) {
    if (OwnerDataType() == nullptr || FindElementType() == nullptr) return;
    Holder().ApplyDefaultChange(oldValue, newValue, GetElementBasicTypeNo(), tcArray);
    SetChanged(true);
}

void TArrayDataTypeContainer::AssignBody(const TDataTypeContainer& source) {
    const auto& other = static_cast<const TArrayDataTypeContainer&>(source);
    elementTypeNo_ = other.elementTypeNo_;
    elementTypeClass_ = other.elementTypeClass_;
    shape_ = other.shape_;
}

void TArrayDataTypeContainer::StoreElementType(IecTypeNo typeNo) {
    elementTypeNo_ = typeNo;
    elementTypeClass_ = tcBasic;
    ResetInitValue();
    SetChanged(true);
}

// A lower bound that is not positive needs SetDim.
void TArrayDataTypeContainer::SetDimField(const TDimProperty& property, std::int32_t value) {
    if (value <= 0 && !IsLoading()) return;
    TArrayShape shape = shape_;
    shape.dims[property.index].*property.field = value;
    SetShape(shape);
}

}  // namespace velmora
