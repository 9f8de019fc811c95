#include "desktop/iec/model/types/data_type.h"

#include <algorithm>

#include "desktop/iec/model/language/source_format.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "platform/base/sequence.h"
#include "platform/components/class_builder.h"
#include "platform/components/update_bracket.h"

namespace velmora {
namespace {

TDataType* HandOver(Owned<TDataType> type, TTypeList* list) {
    if (list != nullptr) list->AddType(*type);
    return type.Detach();
}

// For types whose heads already match.
bool SameStructure(const TDataType& a, const TDataType& b) {
    if (a.AsEnum() && b.AsEnum()) return a.AsEnum()->SameNames(*b.AsEnum());
    if (a.AsSubrange() && b.AsSubrange()) {
        return a.AsSubrange()->Min() == b.AsSubrange()->Min() && a.AsSubrange()->Max() == b.AsSubrange()->Max();
    }
    if (a.AsArray() && b.AsArray()) {
        return a.AsArray()->GetElementTypeNo() == b.AsArray()->GetElementTypeNo() &&
               std::ranges::equal(a.AsArray()->Shape().UsedDims(), b.AsArray()->Shape().UsedDims());
    }
    return a.TypeClass() != tcNone;
}

}  // namespace

VELMORA_DESCRIBE(TDataType) {
    const auto readParentTypeNo = [](TDataType& type, IecTypeNo typeNo) {
        if (type.IsLoading()) type.ReplaceParentTypeNo(TypeNoAsRead(typeNo));
    };
    const auto readTypeNo = [](TDataType& type, IecTypeNo typeNo) {
        if (type.IsLoading()) type.ReplaceTypeNo(TypeNoAsRead(typeNo));
    };
    c.Property("ObjectMark", &TDataType::ObjectMark, &TDataType::SetObjectMark);
    c.Property("ParentTypeNo", &TDataType::ParentTypeNo, readParentTypeNo).Default(kNoType);
    c.Property("TypeClass", &TDataType::TypeClass, &TDataType::SetTypeClass).Default(tcNone);
    c.Property("TypeDescript", &TDataType::TypeDescript, &TDataType::SetTypeDescript);
    c.Property("TypeName", &TDataType::TypeName, &TDataType::SetTypeName);
    c.Property("TypeNo", &TDataType::TypeNo, readTypeNo).Default(kNoType);
    c.Property("Visible", &TDataType::Visible, &TDataType::SetVisible).Default(true);
    c.Field("Import_RequareInsert", &TDataType::Import_RequareInsert).Default(false);
}

TDataType* TDataType::CreateType(TTypeList* list, std::string_view mark, std::string_view description,
                                 std::string_view name, TTypeClass typeClass, IecTypeNo typeNo) {
    auto type = NewOwned<TDataType>();
    type->typeNo_ = typeNo;
    type->description_ = description;
    type->SetTypeName(name);
    if (!mark.empty()) type->SetObjectMark(mark);
    type->SetTypeClass(typeClass);
    return HandOver(std::move(type), list);
}

TDataType* TDataType::CreateDerived(TTypeList* list, std::string_view mark, std::string_view description,
                                    std::string_view name, IecTypeNo typeNo, const TDataType& parent) {
    Owned<TDataType> type{CreateType(nullptr, mark, description, name, parent.typeClass_, typeNo)};
    type->SetParentType(&parent);
    return HandOver(std::move(type), list);
}

void TDataType::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TDataType*>(&source);
    if (other == nullptr || other == this) return;
    WithUpdate(*this, [&] {
        ReplaceTypeNo(other->typeNo_);
        DeriveFrom(*other);
        description_ = other->description_;
        visible_ = other->visible_;
        SetTypeName(other->TypeName());
        SetObjectMark(other->ObjectMark());
    });
}

void TDataType::Clear() {
    ReplaceTypeNo(kNoType);
    description_.clear();
    visible_ = true;
    SetTypeClass(tcNone);
    SetTypeName({});
    SetChanged(true);
}

void TDataType::SetTypeDescript(std::string_view description) {
    if (IsLoading() || !IsElementaryBasic()) Change(description_, description);
}

void TDataType::SetTypeClass(TTypeClass typeClass) {
    if (std::exchange(typeClass_, typeClass) == typeClass) return;
    NoteEnumValuesChanged();
    if (IsLoading()) return;
    CreateContainer();
    SetChanged(true);
}

void TDataType::SetParentType(const TDataType* parent) {
    if (parent != nullptr) {
        if (std::exchange(parentTypeNo_, parent->typeNo_) != parent->typeNo_) DeriveFrom(*parent);
    } else if (typeClass_ != tcBasic) {
        ClearParentType();
    } else if (HasParentType() && GetTypeList().FindByTypeNo(parentTypeNo_) == nullptr) {
        // A type whose parent is gone is its own root, and must not become its own parent.
        const IecTypeNo root = GetBasicTypeNo(*this);
        if (root != typeNo_) Change(parentTypeNo_, root);
    }
}

void TDataType::DeriveFrom(const TDataType& parent) {
    SetTypeClass(parent.typeClass_);
    if (!container_) CreateContainer();
    CopyBody(parent);
    SetChanged(true);
}

void TDataType::RederiveFromParent() {
    if (const TDataType* const parent = GetParentType(*this)) DeriveFrom(*parent);
}

void TDataType::CopyBody(const TDataType& other) {
    if (container_ && other.container_) container_->Assign(*other.container_);
}

void TDataType::ReplaceTypeNo(IecTypeNo typeNo) {
    typeNo_ = typeNo;
    if (auto* const list = dynamic_cast<TTypeList*>(Owner())) list->ForgetIndexes();
}

const TCustomInitValue& TDataType::InitValue() const {
    static const Owned<TCustomInitValue> empty = NewOwned<TCustomInitValue>();
    return container_ ? container_->Holder() : *empty;
}

std::string TDataType::GetDefinitionText() const {
    return container_ ? container_->GetDefinitionText() : std::string{kUnknownText};
}

std::int64_t TDataType::GetDataSize() const {
    return container_ ? container_->GetDataSize() : 0;
}

bool TDataType::SameType(const TDataType& other) const {
    return typeClass_ == other.typeClass_ && TypesMatch(*this, other) && SameStructure(*this, other);
}

bool TDataType::DerivesFromNo(IecTypeNo typeNo) const {
    const auto hasNumber = [typeNo](const TDataType* type) { return type->typeNo_ == typeNo; };
    return hasNumber(this) || std::ranges::any_of(GetTypeAncestors(*this), hasNumber);
}

bool TDataType::MatchesTypeNo(IecTypeNo typeNo) const {
    return DerivesFromNo(typeNo) || (AsArray() && AsArray()->UsesTypeNo(typeNo));
}

void TDataType::SetChanged(bool value) {
    Inherited::SetChanged(value);
    if (!value && container_) container_->SetChanged(false);
}

void TDataType::GetChildren(TComponentList& children, const TComponent*) {
    if (container_) children.push_back(container_);
}

void TDataType::Notification(TComponent& component, TOperation operation) {
    NoticeChild(container_, component, operation);
}

void TDataType::CreateContainer() {
    FreeAndNilObject(container_);
    NewDataTypeContainer(*this, typeClass_);
}

TDataType* GetParentType(const TDataType& type) {
    return type.HasParentType() ? FindTypeSeenFrom(type, type.ParentTypeNo()) : nullptr;
}

std::string GetParentTypeName(const TDataType& type) {
    const TDataType* const parent = GetParentType(type);
    return parent != nullptr ? parent->TypeName() : std::string{};
}

std::vector<TDataType*> GetTypeAncestors(const TDataType& type, bool rootFirst) {
    std::vector<TDataType*> chain;
    if (!type.HasParentType()) return chain;
    // Stored text can make a type its own ancestor.
    for (auto* link = const_cast<TDataType*>(&type); link != nullptr && IndexOfElement(chain, link) < 0;
         link = GetParentType(*link)) {
        chain.push_back(link);
    }
    if (rootFirst) std::ranges::reverse(chain);
    return chain;
}

TDataType& GetRootType(const TDataType& type) {
    return type.HasParentType() ? *GetTypeAncestors(type).back() : const_cast<TDataType&>(type);
}

IecTypeNo GetBasicTypeNo(const TDataType& type) {
    return GetRootType(type).TypeNo();
}

bool TypesMatch(const TDataType& a, const TDataType& b) {
    if (a.HasParentType() && b.HasParentType()) return GetBasicTypeNo(a) == GetBasicTypeNo(b);
    return a.DerivesFrom(b) || b.DerivesFrom(a);
}

}  // namespace velmora
