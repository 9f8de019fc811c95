// The classes in which programs of the old format store their data types. Only the reader makes them, and loading
// turns them into TDataType at once; so each is no more than its stored properties and the way into a body.
#pragma once

#include "desktop/iec/model/types/data_type.h"

namespace velmora {

class TCustomDataType : public TModelItem {
    VELMORA_CLASS(TCustomDataType, TModelItem)

    explicit TCustomDataType(TTypeClass typeClass = tcBasic);

    TTypeClass TypeClass() const { return typeClass_; }
    IecTypeNo TypeNo() const { return typeNo_; }
    // The type is of the same class.
    virtual void FillBody(const TDataType& type) const;

protected:
    void Init() override;
    void Notification(TComponent& component, TOperation operation) override;

    std::int32_t InitValue() const { return holder_->GetOrdValue(); }
    void SetInitValue(std::int32_t ordinal) { holder_->SetOrdValue(ordinal); }

    ChildSlot<TCustomInitValue> holder_{*this};

private:
    const TTypeClass typeClass_;
    IecTypeNo typeNo_ = kBoolType;
    bool visible_ = true;
};

class TBasicDataType : public TCustomDataType {
    VELMORA_CLASS(TBasicDataType, TCustomDataType)
};

class TEnumDataType : public TCustomDataType {
    VELMORA_CLASS(TEnumDataType, TCustomDataType)
    TEnumDataType() : TCustomDataType{tcEnum} {}

    void FillBody(const TDataType& type) const override;

private:
    TStringList enums_;
};

class TSubrangeDataType : public TCustomDataType {
    VELMORA_CLASS(TSubrangeDataType, TCustomDataType)
    TSubrangeDataType() : TCustomDataType{tcSubrange} {}

    void FillBody(const TDataType& type) const override;

private:
    std::int32_t min_ = 0;
    std::int32_t max_ = 0;
};

class TArrayDataType : public TCustomDataType {
    VELMORA_CLASS(TArrayDataType, TCustomDataType)
    TArrayDataType() : TCustomDataType{tcArray} {}

    void FillBody(const TDataType& type) const override;

private:
    TTypeClass elementClass_ = tcBasic;
    std::int32_t elementSize_ = 1;
    IecTypeNo elementType_ = kLrealType;
    TArrayShape shape_;
};

// It has no current form: a program that declares one cannot be loaded.
class TStringDataType : public TCustomDataType {
    VELMORA_CLASS(TStringDataType, TCustomDataType)
    TStringDataType() : TCustomDataType{tcString} {}

private:
    std::int32_t maxLen_ = kMaxStringValueLength;
};

class TUnitDataType : public TCustomDataType {
    VELMORA_CLASS(TUnitDataType, TCustomDataType)
    TUnitDataType() : TCustomDataType{tcBlock} {}

    void FillBody(const TDataType& type) const override { type.AsUnit()->SetUnitKind(unitKind_); }

private:
    TUnitKind unitKind_ = ukNone;
};

}  // namespace velmora
