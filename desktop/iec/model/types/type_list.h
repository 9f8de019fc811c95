// The owner of data types: the global list, the libraries' and each program's. It finds them by name, mark and
// number in constant time, and carries a change of one type to those that are built from it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "desktop/iec/model/types/data_type.h"
#include "platform/base/collation.h"

namespace velmora {

class TTypeList : public TItemList<TDataType> {
    VELMORA_CLASS(TTypeList, TItemList<TDataType>)

    int AddType(TDataType& type);  // takes it over; gives its index, also if it was there
    // The type of a callable unit. A function's is hidden.
    TDataType& AddFunctionType(IecTypeNo unitId, std::string_view name, TUnitKind kind);
    TDataType& AddBlockType(IecTypeNo unitId, std::string_view name, TUnitKind kind);
    // References from this list's other types become kDeletedType.
    void Delete(int index) override;
    void DeleteTypeNo(IecTypeNo typeNo);

    TDataType* FindByTypeNo(IecTypeNo typeNo) const;
    int IndexOfTypeNo(IecTypeNo typeNo) const { return IndexOfItem(FindByTypeNo(typeNo)); }
    IecTypeNo GetFreeTypeNo(IecTypeNo start) const;
    TDataType* FindEnumTypeOfValue(std::string_view name) const;
    bool HasEnumValue(std::string_view name) const { return FindEnumTypeOfValue(name) != nullptr; }
    // Some type has that number or derives from it.
    bool UsesTypeNo(IecTypeNo typeNo) const;
    bool UsesType(const TDataType* type) const { return type != nullptr && UsesTypeNo(type->TypeNo()); }
    // Adds the names of the visible types of those classes, each with its type as the object.
    void FillNames(TStringList& names, EnumSet<TTypeClass> classes) const;

    // Each type comes after its parent.
    std::vector<TDataType*> CollectDerivedTypes(const TDataType& type) const;
    // The arrays whose elements are of the type or derive from it, again each after its parent.
    std::vector<TDataType*> CollectTypeUsers(const TDataType& type) const;
    void PropagateTypeChange(IecTypeNo typeNo);
    void PropagateInitValue(IecTypeNo typeNo, const TCustomInitValue& oldValue);

    // Turns the type objects of an old text into current ones. True if there were any.
    bool UpgradeLegacyTypes();

    // Differs after every SetChanged, for views that cache the list.
    std::int32_t ChangeStamp() const { return changeStamp_; }
    void SetChanged(bool value) override;

protected:
    void ItemInserted(TMarkedComponent& item) override;
    void ItemRemoved(TMarkedComponent& item) override;

private:
    friend class TDataType;

    TDataType& NewUnitType(IecTypeNo unitId, std::string_view name, bool isFunction, TUnitKind kind);
    void ForgetIndexes();

    std::int32_t changeStamp_ = 0;
    mutable std::unordered_map<IecTypeNo, TDataType*> byNumber_;
    mutable bool indexed_ = false;
    // The values of the enumerated types, so that a name that is none of them is told at once; the stamp is 0 while
    // they are not gathered.
    mutable CaselessSet enumValues_;
    mutable std::uint64_t enumValuesStamp_ = 0;
};

}  // namespace velmora
