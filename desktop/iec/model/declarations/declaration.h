// What variables and constants share: a name, a data type by number, a value and an optional binding to a field of
// a runtime point. Also the base of their lists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "desktop/iec/model/ownership.h"
#include "desktop/iec/model/values/init_value.h"

namespace velmora {

class TDataType;

enum class TPointLinkState { None, NoPoint, NoField, NoAccess, Complete, PointDeleted };

class TCustomDeclaration : public TModelItem {
public:
    // "Program.Unit.Name", without the unit for one of the program's own.
    std::string GetNamePath() const override;

    IecTypeNo TypeNo() const { return typeNo_; }
    TTypeClass TypeClass() const { return typeClass_; }
    TDataType* FindType() const;
    std::string GetTypeName() const;
    // kNoType and kDeletedType clear the type; a number that no type has throws.
    void SetTypeNo(IecTypeNo typeNo);
    void ClearType();
    // Between basic types the value is converted; otherwise it becomes the type's.
    void AssignType(const TDataType* type, bool onlyWhenDifferent = false);
    void ReplaceTypeNo(IecTypeNo typeNo) { typeNo_ = typeNo; }  // has no other effect
    // Maps a number that was read from an old text. True if it changed.
    bool RenumberType();

    // A variable's initial value, a constant's value.
    TCustomInitValue& InitValue() const { return *value_; }
    void ResetInitValue();
    virtual std::string GetValueText() const = 0;
    TCalcBase IntCalcBase() const { return calcBase_; }
    void SetIntCalcBase(TCalcBase base) { Change(calcBase_, base); }

    std::int32_t PointId() const { return pointId_; }  // negative once the point is deleted
    std::int32_t PointField() const { return pointField_; }
    IecPointAccess PointAccess() const { return pointAccess_; }
    void SetPointId(std::int32_t id) { Change(pointId_, id); }
    void SetPointField(std::int32_t field) { Change(pointField_, field); }
    virtual void SetPointAccess(IecPointAccess access) { Change(pointAccess_, access); }
    TPointLinkState GetPointLinkState() const;
    bool IsPointLinkComplete() const { return GetPointLinkState() == TPointLinkState::Complete; }
    bool HasPointAccess(IecPointAccess bits) const { return IsPointLinkComplete() && (pointAccess_ & bits) != 0; }
    // True if there was anything to clear; `report` makes that a compiler warning.
    bool ClearPointLinks(bool report);

    void SetChanged(bool value) override;
    void GetChildren(TComponentList& children, const TComponent* root) override;

protected:
    void Notification(TComponent& component, TOperation operation) override;

    virtual bool IsEmbedded() const = 0;
    virtual void CheckTypeIsAllowed(const TDataType& /*type*/) const {}
    virtual void ReportClearedLinks() const = 0;

    void AssignDeclaration(const TCustomDeclaration& source);
    void ReadTypeClass(TTypeClass typeClass);
    void ReplaceTypeClass(TTypeClass typeClass) { typeClass_ = typeClass; }
    // Nothing if the type is not found.
    std::optional<std::string> BasicValueText() const;

private:
    TIecValue ValueAs(const TDataType& type) const;

    IecTypeNo typeNo_ = kLrealType;
    TTypeClass typeClass_ = tcBasic;
    bool typeNoWasRead_ = false;
    TCalcBase calcBase_ = cbDec;
    std::int32_t pointId_ = 0;
    std::int32_t pointField_ = 0;
    IecPointAccess pointAccess_ = 0;
    ChildSlot<TCustomInitValue> value_{*this};
};

template <class T>
class TDeclarationList : public TItemList<T> {
public:
    bool HasReadPoints() const { return HasPoints(kPointAccessRead); }
    bool HasWritePoints() const { return HasPoints(kPointAccessWrite); }

    bool ClearPointLinks(bool report) {
        bool cleared = false;
        for (T* const item : this->Items()) cleared |= item->ClearPointLinks(report);
        return cleared;
    }

protected:
    // `make` gives an empty item of the same class as its argument, or none to skip it.
    template <class Make>
    void CopyItems(const TDeclarationList& source, Make make) {
        if (&source == this) return;
        this->Clear();
        for (const T* const item : source.Items()) {
            Owned<T> copy = make(*item);
            if (!copy) continue;
            copy->Assign(*item);
            this->InsertComponent(*copy.Detach());
        }
        this->SetChanged(true);
    }

private:
    bool HasPoints(IecPointAccess bits) const {
        return std::ranges::any_of(this->Items(), [bits](const T* item) { return item->HasPointAccess(bits); });
    }
};

}  // namespace velmora
