// The bodies of data types, one class for each type class. A body belongs to its TDataType and owns the initial value.
// While a body is being loaded its setters store what they are given; afterwards they keep it consistent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/iec/model/ownership.h"
#include "desktop/iec/model/values/array_shape.h"
#include "desktop/iec/model/values/init_value.h"

namespace velmora {

class TDataType;

class TDataTypeContainer : public TChangeComponent {
    VELMORA_CLASS(TDataTypeContainer, TChangeComponent)

    TDataType* OwnerDataType() const;
    TCustomInitValue& Holder() const { return *holder_; }
    // The body of another container of the same class, and the initial value of any.
    void Assign(const TPersistent& source) override;

    virtual IecTypeNo GetElementTypeNo() const { return kNoType; }
    virtual std::int64_t GetDataSize() const { return 1; }
    virtual void ResetInitValue() { Holder().Clear(); }
    virtual void ResetBody() { ResetInitValue(); }
    virtual void ClearBody() {}
    virtual bool SameBody(const TDataTypeContainer& /*other*/) const { return true; }

    virtual std::string GetBodyText() const { return {}; }
    std::string GetParentText() const;
    std::string GetDefinitionText() const;
    // What a list box offers for a value.
    virtual std::vector<std::string> GetValueNames() const { return {}; }
    virtual std::string GetInitValueText() const;
    virtual void SetInitValueText(std::string_view /*text*/) {}

    // The parent's initial value has changed; see TCustomInitValue::ApplyDefaultChange.
    virtual void ReplaceInitValue(TCustomInitValue& /*oldValue*/, TCustomInitValue& /*newValue*/) {}

    void SetChanged(bool value) override;
    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    void Init() override { ResetBody(); }
    void Notification(TComponent& component, TOperation operation) override;
    // The source is of this very class.
    virtual void AssignBody(const TDataTypeContainer& /*source*/) {}

private:
    ChildSlot<TCustomInitValue> holder_{*this};
};

class TBasicDataTypeContainer : public TDataTypeContainer {
    VELMORA_CLASS(TBasicDataTypeContainer, TDataTypeContainer)

    IecTypeNo GetElementTypeNo() const override;
    void ResetInitValue() override;
    bool SameBody(const TDataTypeContainer& other) const override;
    std::string GetBodyText() const override;
    std::vector<std::string> GetValueNames() const override;
    std::string GetInitValueText() const override;
    void SetInitValueText(std::string_view text) override;  // a bad literal throws and changes nothing
    void ReplaceInitValue(TCustomInitValue& oldValue, TCustomInitValue& newValue) override;

private:
    IecTypeNo RootTypeNo() const;
};

// What enumerations and subranges share: the value is a DINT within bounds.
class TOrdinalDataTypeContainer : public TDataTypeContainer {
public:
    std::int32_t InitValue() const { return Holder().GetOrdValue(); }
    virtual void ClampInitValue() = 0;

    IecTypeNo GetElementTypeNo() const override { return kDintType; }
    void ResetInitValue() override;
    void ClearBody() override;
    void ReplaceInitValue(TCustomInitValue& oldValue, TCustomInitValue& newValue) override;
};

// Differs after any enumerated type anywhere gained a value or a type changed its class, for the type lists that keep
// the names of their enumerated values.
std::uint64_t EnumValuesStamp();
void NoteEnumValuesChanged();

class TEnumDataTypeContainer : public TOrdinalDataTypeContainer {
    VELMORA_CLASS(TEnumDataTypeContainer, TOrdinalDataTypeContainer)

    const TStringList& Enums() const { return enums_; }
    void SetEnums(const TStringList& names);
    int AddEnum(std::string_view name);  // gives its index, also if it was there
    int IndexOfEnum(std::string_view name) const { return enums_.IndexOf(name); }
    int GetEnumValueCount() const { return enums_.Count(); }
    const std::string& GetEnumValueName(int index) const;
    bool SameNames(const TEnumDataTypeContainer& other) const;

    void SetInitValue(std::int32_t index);  // -1 while there are no values
    void ClampInitValue() override;

    void ResetBody() override;
    bool SameBody(const TDataTypeContainer& other) const override;
    std::string GetBodyText() const override;
    std::vector<std::string> GetValueNames() const override { return enums_.Lines(); }
    std::string GetInitValueText() const override;
    void SetInitValueText(std::string_view text) override;

protected:
    void AssignBody(const TDataTypeContainer& source) override;
    // A stored text writes the values in place.
    void Loaded() override;

private:
    THashedStringList enums_;
};

class TSubrangeDataTypeContainer : public TOrdinalDataTypeContainer {
    VELMORA_CLASS(TSubrangeDataTypeContainer, TOrdinalDataTypeContainer)

    std::int32_t Min() const { return min_; }
    std::int32_t Max() const { return max_; }
    // Bounds that would cross are ignored.
    void SetBounds(std::int32_t min, std::int32_t max);
    void SetMin(std::int32_t min) { SetBounds(min, max_); }
    void SetMax(std::int32_t max) { SetBounds(min_, max); }
    bool InRange(std::int32_t value) const { return value >= min_ && value <= max_; }

    void SetInitValue(std::int32_t value);
    void ClampInitValue() override;

    void ResetBody() override;
    bool SameBody(const TDataTypeContainer& other) const override;
    std::string GetBodyText() const override;
    std::string GetInitValueText() const override;
    void SetInitValueText(std::string_view text) override;

protected:
    void AssignBody(const TDataTypeContainer& source) override;

private:
    std::int32_t min_ = 0;
    std::int32_t max_ = 0;
};

// The stored properties of the dimensions, in their order.
struct TDimProperty {
    std::string_view name;
    int index;
    std::int32_t TDimPair::*field;
};
inline constexpr TDimProperty kDimProperties[] = {
    {"XCount", 0, &TDimPair::count}, {"XLo", 0, &TDimPair::low},      {"YCount", 1, &TDimPair::count},
    {"YLo", 1, &TDimPair::low},      {"ZCount", 2, &TDimPair::count}, {"ZLo", 2, &TDimPair::low},
};

// Elements are of a basic type, or of one derived from a basic type.
class TArrayDataTypeContainer : public TDataTypeContainer {
    VELMORA_CLASS(TArrayDataTypeContainer, TDataTypeContainer)

    const TArrayShape& Shape() const { return shape_; }
    int DimCount() const { return shape_.dimCount; }
    TDimPair GetDim(int dimension) const;  // counts from 1
    std::int32_t GetElementCount() const { return shape_.ElementCount(); }
    // All three keep the existing elements. A size that overflows throws and changes nothing.
    void SetShape(const TArrayShape& shape);
    void SetDimCount(int count);
    void SetDim(int dimension, std::int32_t low, std::int32_t count);

    IecTypeNo GetElementTypeNo() const override { return elementTypeNo_; }
    TTypeClass ElementTypeClass() const { return elementTypeClass_; }
    int ElementSize() const { return 1; }  // in cells
    TDataType* FindElementType() const;
    IecTypeNo GetElementBasicTypeNo() const;
    void SetElementTypeNo(IecTypeNo typeNo);  // throws unless it is none, deleted or basic
    void SetElementType(const TDataType* type, bool fill);
    void ReplaceElementTypeNo(IecTypeNo typeNo) { elementTypeNo_ = typeNo; }
    void ReplaceElementTypeClass(TTypeClass typeClass) { elementTypeClass_ = typeClass; }
    void RefreshElementType();
    bool UsesTypeNo(IecTypeNo typeNo) const;
    // The element type and its ancestors.
    std::vector<TDataType*> CollectDependencies() const;
    // The initial value of that type has changed.
    void ReplaceElementValues(IecTypeNo typeNo, const TCustomInitValue& oldValue, const TCustomInitValue& newValue);

    std::int64_t GetDataSize() const override { return std::int64_t{GetElementCount()} * ElementSize(); }
    void ResetInitValue() override { Holder().SetArrayLen(GetElementCount()); }
    void ResetBody() override;
    void ClearBody() override;
    bool SameBody(const TDataTypeContainer& other) const override;
    std::string GetBodyText() const override;
    std::string GetInitValueText() const override;
    void ReplaceInitValue(TCustomInitValue& oldValue, TCustomInitValue& newValue) override;

protected:
    void AssignBody(const TDataTypeContainer& source) override;

private:
    void StoreElementType(IecTypeNo typeNo);
    void SetDimField(const TDimProperty& property, std::int32_t value);

    IecTypeNo elementTypeNo_ = kLrealType;
    TTypeClass elementTypeClass_ = tcBasic;
    TArrayShape shape_;
};

class TUnitDataTypeContainer : public TDataTypeContainer {
    VELMORA_CLASS(TUnitDataTypeContainer, TDataTypeContainer)

    bool IsFunction() const { return isFunction_; }  // not stored
    void SetIsFunction(bool isFunction) { isFunction_ = isFunction; }
    TUnitKind UnitKind() const { return unitKind_; }
    void SetUnitKind(TUnitKind kind) { unitKind_ = kind; }

    std::string GetBodyText() const override { return isFunction_ ? "FUNCTION" : "FUNCTION_BLOCK"; }
    std::string GetInitValueText() const override { return {}; }

protected:
    void AssignBody(const TDataTypeContainer& source) override;

private:
    bool isFunction_ = false;
    TUnitKind unitKind_ = ukNone;
};

// Null for a class that has no body.
TDataTypeContainer* NewDataTypeContainer(TDataType& owner, TTypeClass typeClass);

// The stored type of a dimension count: 1..3.
const TypeInfo& DimCountType();

}  // namespace velmora
