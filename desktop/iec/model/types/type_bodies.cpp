#include "desktop/iec/model/types/type_bodies.h"

#include <algorithm>
#include <atomic>

#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/values/literals.h"
#include "desktop/iec/model/values/value_text.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

constexpr char kUndefinedText[] = "(undefined)";

std::atomic<std::uint64_t> enumValuesStamp{1};

}  // namespace

VELMORA_DESCRIBE(TDataTypeContainer) {}

TDataType* TDataTypeContainer::OwnerDataType() const {
    return dynamic_cast<TDataType*>(Owner());
}

void TDataTypeContainer::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TDataTypeContainer*>(&source);
    if (other == nullptr || other == this) return;
    if (&other->Class() == &Class()) AssignBody(*other);
    Holder().Assign(other->Holder());
}

std::string TDataTypeContainer::GetParentText() const {
    return OwnerDataType() ? GetParentTypeName(*OwnerDataType()) : std::string{};
}

std::string TDataTypeContainer::GetDefinitionText() const {
    if (OwnerDataType() == nullptr) return {};
    return OwnerDataType()->HasParentType() ? GetParentText() : GetBodyText();
}

std::string TDataTypeContainer::GetInitValueText() const {
    return kUndefinedText;
}

void TDataTypeContainer::SetChanged(bool value) {
    Inherited::SetChanged(value);
    if (!value) Holder().SetChanged(false);
}

void TDataTypeContainer::GetChildren(TComponentList& children, const TComponent*) {
    children.push_back(&Holder());
}

void TDataTypeContainer::Notification(TComponent& component, TOperation operation) {
    holder_.Notice(component, operation);
}

VELMORA_DESCRIBE(TBasicDataTypeContainer) {}

IecTypeNo TBasicDataTypeContainer::GetElementTypeNo() const {
    return OwnerDataType() ? OwnerDataType()->TypeNo() : kNoType;
}

void TBasicDataTypeContainer::ResetInitValue() {
    Holder().Clear();
    // A type that is being read cannot see its parents yet, and its value follows anyway.
    if (OwnerDataType() && !OwnerDataType()->IsLoading()) Holder().SetValue(ClearTypedValue(RootTypeNo()));
}

bool TBasicDataTypeContainer::SameBody(const TDataTypeContainer& other) const {
    return &other.Class() == &Class() && Holder().SameValue(other.Holder(), tcBasic, RootTypeNo());
}

std::string TBasicDataTypeContainer::GetBodyText() const {
    return OwnerDataType() ? OwnerDataType()->TypeName() : std::string{};
}

std::vector<std::string> TBasicDataTypeContainer::GetValueNames() const {
    if (GetElementTypeNo() != kBoolType) return {};
    return {BoolToIecStr(false), BoolToIecStr(true)};
}

std::string TBasicDataTypeContainer::GetInitValueText() const {
    return OwnerDataType() ? TypedValueToStr(RootTypeNo(), Holder().GetValue()) : kUndefinedText;
}

void TBasicDataTypeContainer::SetInitValueText(std::string_view text) {
    TIecValue value{};
    StrToTypedValue(text, RootTypeNo(), value);
    Holder().Clear();
    Holder().SetValue(value);
}

void TBasicDataTypeContainer::ReplaceInitValue(TCustomInitValue& oldValue, TCustomInitValue& newValue) {
    if (OwnerDataType()) Holder().ApplyDefaultChange(oldValue, newValue, RootTypeNo(), tcBasic);
}

IecTypeNo TBasicDataTypeContainer::RootTypeNo() const {
    return OwnerDataType() ? GetBasicTypeNo(*OwnerDataType()) : kNoType;
}

void TOrdinalDataTypeContainer::ResetInitValue() {
    Holder().SetOrdValue(0);
    ClampInitValue();
}

void TOrdinalDataTypeContainer::ClearBody() {
    ResetBody();
    SetChanged(true);
}

void TOrdinalDataTypeContainer::ReplaceInitValue(TCustomInitValue& oldValue, TCustomInitValue& newValue) {
    if (OwnerDataType()) Holder().ApplyDefaultChange(oldValue, newValue, kDintType, tcBasic);
}

std::uint64_t EnumValuesStamp() {
    return enumValuesStamp.load(std::memory_order_acquire);
}

void NoteEnumValuesChanged() {
    enumValuesStamp.fetch_add(1, std::memory_order_acq_rel);
}

VELMORA_DESCRIBE(TEnumDataTypeContainer) {
    c.Object("Enums", &TEnumDataTypeContainer::Enums, &TEnumDataTypeContainer::SetEnums);
    c.Property("InitValue", &TEnumDataTypeContainer::InitValue, &TEnumDataTypeContainer::SetInitValue);
}

void TEnumDataTypeContainer::SetEnums(const TStringList& names) {
    if (&names == &enums_) return;
    enums_.SetLines(names.Lines());
    NoteEnumValuesChanged();
    ClampInitValue();
    SetChanged(true);
}

int TEnumDataTypeContainer::AddEnum(std::string_view name) {
    if (const int existing = IndexOfEnum(name); existing >= 0) return existing;
    const int index = enums_.Add(name);
    NoteEnumValuesChanged();
    ClampInitValue();
    SetChanged(true);
    return index;
}

const std::string& TEnumDataTypeContainer::GetEnumValueName(int index) const {
    CheckModelIndex(index, enums_.Count());
    return enums_[index];
}

bool TEnumDataTypeContainer::SameNames(const TEnumDataTypeContainer& other) const {
    return std::ranges::equal(enums_, other.enums_, EqualsNoCase);
}

void TEnumDataTypeContainer::SetInitValue(std::int32_t index) {
    Holder().SetOrdValue(enums_.Empty() && !IsLoading() ? -1 : index);
}

void TEnumDataTypeContainer::ClampInitValue() {
    Holder().SetOrdValue(std::min(std::max(InitValue(), 0), enums_.Count() - 1));
}

void TEnumDataTypeContainer::ResetBody() {
    enums_.Clear();
    ResetInitValue();
}

bool TEnumDataTypeContainer::SameBody(const TDataTypeContainer& other) const {
    const auto* const body = dynamic_cast<const TEnumDataTypeContainer*>(&other);
    return body != nullptr && SameNames(*body) && InitValue() == body->InitValue();
}

std::string TEnumDataTypeContainer::GetBodyText() const {
    return Format("%s (%s)", TypeClassToStr(tcEnum), JoinTexts(enums_.Lines(), ", "));
}

std::string TEnumDataTypeContainer::GetInitValueText() const {
    return InitValue() >= 0 && InitValue() < enums_.Count() ? enums_[InitValue()] : kUndefinedText;
}

void TEnumDataTypeContainer::SetInitValueText(std::string_view text) {
    if (const int index = IndexOfEnum(text); index >= 0) SetInitValue(index);
}

void TEnumDataTypeContainer::AssignBody(const TDataTypeContainer& source) {
    enums_.SetLines(static_cast<const TEnumDataTypeContainer&>(source).enums_.Lines());
    NoteEnumValuesChanged();
}

void TEnumDataTypeContainer::Loaded() {
    Inherited::Loaded();
    NoteEnumValuesChanged();
}

VELMORA_DESCRIBE(TSubrangeDataTypeContainer) {
    using Self = TSubrangeDataTypeContainer;
    c.Property("InitValue", &Self::InitValue, &Self::SetInitValue);
    c.Property("Max", &Self::Max, &Self::SetMax).Default(0);
    c.Property("Min", &Self::Min, &Self::SetMin).Default(0);
}

void TSubrangeDataTypeContainer::SetBounds(std::int32_t min, std::int32_t max) {
    if ((min == min_ && max == max_) || (min > max && !IsLoading())) return;
    min_ = min;
    max_ = max;
    SetInitValue(InitValue());
    SetChanged(true);
}

void TSubrangeDataTypeContainer::SetInitValue(std::int32_t value) {
    Holder().SetOrdValue(IsLoading() ? value : std::min(std::max(value, min_), max_));
}

void TSubrangeDataTypeContainer::ClampInitValue() {
    SetInitValue(InitValue());
}

void TSubrangeDataTypeContainer::ResetBody() {
    min_ = 0;
    max_ = 0;
    ResetInitValue();
}

bool TSubrangeDataTypeContainer::SameBody(const TDataTypeContainer& other) const {
    const auto* const body = dynamic_cast<const TSubrangeDataTypeContainer*>(&other);
    return body != nullptr && min_ == body->min_ && max_ == body->max_ && InitValue() == body->InitValue();
}

std::string TSubrangeDataTypeContainer::GetBodyText() const {
    return Format("%s (%d..%d)", TypeClassToStr(tcSubrange), min_, max_);
}

std::string TSubrangeDataTypeContainer::GetInitValueText() const {
    return IntToIecStr(InitValue());
}

void TSubrangeDataTypeContainer::SetInitValueText(std::string_view text) {
    SetInitValue(StrToIecInt(text));
}

void TSubrangeDataTypeContainer::AssignBody(const TDataTypeContainer& source) {
    const auto& other = static_cast<const TSubrangeDataTypeContainer&>(source);
    min_ = other.min_;
    max_ = other.max_;
}

VELMORA_DESCRIBE(TUnitDataTypeContainer) {
    c.Field("UnitKind", &TUnitDataTypeContainer::unitKind_);
}

void TUnitDataTypeContainer::AssignBody(const TDataTypeContainer& source) {
    const auto& other = static_cast<const TUnitDataTypeContainer&>(source);
    isFunction_ = other.isFunction_;
    unitKind_ = other.unitKind_;
}

TDataTypeContainer* NewDataTypeContainer(TDataType& owner, TTypeClass typeClass) {
    switch (typeClass) {
        case tcBasic: return New<TBasicDataTypeContainer>(&owner);
        case tcEnum: return New<TEnumDataTypeContainer>(&owner);
        case tcSubrange: return New<TSubrangeDataTypeContainer>(&owner);
        case tcArray: return New<TArrayDataTypeContainer>(&owner);
        case tcBlock: return New<TUnitDataTypeContainer>(&owner);
        default: return nullptr;
    }
}

}  // namespace velmora
