// A data type: the head of its declaration, and one body (type_bodies.h) that holds the rest and the initial value.
// Every callable unit has a type of class tcBlock too. Types refer to each other by number (type_lookup.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/iec/model/ownership.h"
#include "desktop/iec/model/types/type_bodies.h"

namespace velmora {

class TTypeList;

class TDataType : public TModelItem {
    VELMORA_CLASS(TDataType, TModelItem)

    // The list owns the new type; without one the caller does. An empty mark means a new one.
    static TDataType* CreateType(TTypeList* list, std::string_view mark, std::string_view description,
                                 std::string_view name, TTypeClass typeClass, IecTypeNo typeNo);
    static TDataType* CreateDerived(TTypeList* list, std::string_view mark, std::string_view description,
                                    std::string_view name, IecTypeNo typeNo, const TDataType& parent);
    static TDataType* CreateFromLegacy(TTypeList* list, const TComponent* legacy);

    // All but the parent and Import_RequareInsert.
    void Assign(const TPersistent& source) override;
    void Clear();

    const std::string& TypeName() const { return ItemName(); }
    void SetTypeName(std::string_view name) { SetItemName(name); }
    const std::string& TypeDescript() const { return description_; }
    void SetTypeDescript(std::string_view description);  // ignored for an elementary type
    TTypeClass TypeClass() const { return typeClass_; }
    void SetTypeClass(TTypeClass typeClass);  // installs an empty body
    IecTypeNo TypeNo() const { return typeNo_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { Change(visible_, visible); }

    bool IsGeneric() const { return IsGenericType(typeNo_); }
    bool IsElementaryBasic() const { return typeClass_ == tcBasic && IsValueType(typeNo_); }

    IecTypeNo ParentTypeNo() const { return parentTypeNo_; }
    bool HasParentType() const { return parentTypeNo_ != kNoType; }
    // Without a parent, a basic type falls back to its elementary root.
    void SetParentType(const TDataType* parent);
    void ClearParentType() { Change(parentTypeNo_, kNoType); }
    void DeriveFrom(const TDataType& parent);
    void RederiveFromParent();
    void CopyBody(const TDataType& other);
    // These two have no other effect.
    void ReplaceTypeNo(IecTypeNo typeNo);
    void ReplaceParentTypeNo(IecTypeNo typeNo) { parentTypeNo_ = typeNo; }

    // Each is null unless the type has such a body.
    TDataTypeContainer* Container() const { return container_; }
    TEnumDataTypeContainer* AsEnum() const { return dynamic_cast<TEnumDataTypeContainer*>(Container()); }
    TSubrangeDataTypeContainer* AsSubrange() const { return dynamic_cast<TSubrangeDataTypeContainer*>(Container()); }
    TArrayDataTypeContainer* AsArray() const { return dynamic_cast<TArrayDataTypeContainer*>(Container()); }
    TUnitDataTypeContainer* AsUnit() const { return dynamic_cast<TUnitDataTypeContainer*>(Container()); }
    // An empty holder for a type without a body.
    const TCustomInitValue& InitValue() const;

    std::string GetDefinitionText() const;
    std::int64_t GetDataSize() const;
    bool SameType(const TDataType& other) const;
    // A type derives from itself.
    bool DerivesFromNo(IecTypeNo typeNo) const;
    bool DerivesFrom(const TDataType& type) const { return DerivesFromNo(type.typeNo_); }
    // Is that type, derives from it, or is an array of it.
    bool MatchesTypeNo(IecTypeNo typeNo) const;

    void SetChanged(bool value) override;
    void GetChildren(TComponentList& children, const TComponent* root) override;

    // For a type that is being pasted or imported.
    bool Import_RequareInsert = false;
    std::vector<IecTypeNo> ancestorNumbers;  // nearest first

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    void CreateContainer();

    TTypeClass typeClass_ = tcNone;
    IecTypeNo typeNo_ = kNoType;
    IecTypeNo parentTypeNo_ = kNoType;
    std::string description_;
    bool visible_ = true;
    Ref<TDataTypeContainer> container_;
};

TDataType* GetParentType(const TDataType& type);
std::string GetParentTypeName(const TDataType& type);
// The type and then its parents, as far as they are found; nothing for a type that is not derived.
std::vector<TDataType*> GetTypeAncestors(const TDataType& type, bool rootFirst = false);
TDataType& GetRootType(const TDataType& type);
IecTypeNo GetBasicTypeNo(const TDataType& type);
// One derives from the other, or both from the same root.
bool TypesMatch(const TDataType& a, const TDataType& b);

}  // namespace velmora
