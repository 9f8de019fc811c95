// One value of any data type: the initial value of a variable or type, or the value of a constant.
// It is stored as a child of its owner.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "desktop/designer/model/change_component.h"
#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/values/typed_value.h"

namespace velmora {

inline constexpr std::size_t kMaxStringValueLength = 127;

constexpr bool HasSimpleValue(TTypeClass typeClass) {
    return typeClass == tcBasic || typeClass == tcEnum || typeClass == tcSubrange;
}

class TCustomInitValue : public TChangeComponent {
    VELMORA_CLASS(TCustomInitValue, TChangeComponent)

    void Assign(const TPersistent& source) override;
    void Clear();

    const TIecValue& GetValue() const { return value_; }
    void SetValue(const TIecValue& value);
    // Of an enumeration or subrange.
    std::int32_t GetOrdValue() const { return value_.Get<std::int32_t>(); }
    void SetOrdValue(std::int32_t ordinal);
    const std::string& GetStringValue() const { return string_; }
    void SetStringValue(std::string_view text) { Change(string_, text.substr(0, kMaxStringValueLength)); }

    // The array's ID in its unit's debug array pool, or 0. Every compilation sets it, which is no change.
    int PoolId() const { return poolId_; }
    void SetPoolId(int id) { poolId_ = id; }

    // Row-major. Stored text may give a length other than the type's.
    std::span<const TIecValue> ArrayValues() const { return array_; }
    int ArrayLen() const { return static_cast<int>(array_.size()); }
    void SetArrayLen(int length);                         // keeps the first elements; new ones are zero
    void SetArrayData(std::span<const TIecValue> cells);  // counts no change
    void SetArrayValue(int index, const TIecValue& value);
    void FillArray(const TIecValue& value);
    // True if any element equalled `from`.
    bool ReplaceArrayValues(const TIecValue& from, const TIecValue& to, IecTypeNo typeNo);

    // The simple value of a type's holder, or only the length of its array.
    void TakeFromType(const TCustomInitValue& other, TTypeClass typeClass);
    bool SameValue(const TCustomInitValue& other, TTypeClass typeClass, IecTypeNo typeNo) const;
    // What equals the old default takes the new one. The pair then describes this holder's own change.
    void ApplyDefaultChange(TCustomInitValue& oldDefault, TCustomInitValue& newDefault, IecTypeNo typeNo,
                            TTypeClass typeClass);

    Owned<TCustomInitValue> Clone() const;
    void DefineProperties(TFiler& filer) override;

private:
    int poolId_ = 0;
    TIecValue value_{};
    std::string string_;
    std::vector<TIecValue> array_;
};

}  // namespace velmora
