#include "desktop/iec/model/values/init_value.h"

#include <algorithm>
#include <bit>

#include "desktop/iec/model/values/array_shape.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"

namespace velmora {
namespace {

using Words = std::array<std::int32_t, sizeof(TIecValue) / sizeof(std::int32_t)>;

// The number of words, then the words.
TValueNode ValueToEntry(const TIecValue& value) {
    const auto words = std::bit_cast<Words>(value);
    TTreeList<TValueNode> entry;
    entry.reserve(words.size() + 1);
    entry.push_back(TValueNode::Integer(std::ssize(words)));
    for (const std::int32_t word : words) entry.push_back(TValueNode::Integer(word));
    return TValueNode::List(std::move(entry));
}

TIecValue EntryToValue(const TValueNode& node) {
    const TTreeList<TValueNode>& entry = node.AsList();
    Words words{};
    if (entry.empty()) return {};
    const auto count = std::min<std::ptrdiff_t>({entry.front().AsInt(), std::ssize(entry) - 1, std::ssize(words)});
    for (std::ptrdiff_t i = 0; i < count; ++i) words[i] = entry[i + 1].AsInt();
    return std::bit_cast<TIecValue>(words);
}

}  // namespace

VELMORA_DESCRIBE(TCustomInitValue) {
    c.Property("ArrayLen", &TCustomInitValue::ArrayLen, &TCustomInitValue::SetArrayLen).Default(0);
    c.Field("PoolId", &TCustomInitValue::poolId_).Default(0);
    c.Property("StringValue", &TCustomInitValue::GetStringValue, &TCustomInitValue::SetStringValue);
}

void TCustomInitValue::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TCustomInitValue*>(&source);
    if (other == nullptr || other == this) return;
    poolId_ = other->poolId_;
    value_ = other->value_;
    string_ = other->string_;
    array_ = other->array_;
    SetChanged(true);
}

void TCustomInitValue::Clear() {
    poolId_ = 0;
    value_ = {};
    string_.clear();
    array_.clear();
    SetChanged(true);
}

void TCustomInitValue::SetValue(const TIecValue& value) {
    value_ = value;
    SetChanged(true);
}

void TCustomInitValue::SetOrdValue(std::int32_t ordinal) {
    if (ordinal != GetOrdValue()) SetValue(MakeDintValue(ordinal));
}

void TCustomInitValue::SetArrayLen(int length) {
    if (length < 0 || length == ArrayLen()) return;
    CheckArraySize(length);
    array_.resize(length);
    SetChanged(true);
}

void TCustomInitValue::SetArrayData(std::span<const TIecValue> cells) {
    array_ = std::vector(cells.begin(), cells.end());
}

void TCustomInitValue::SetArrayValue(int index, const TIecValue& value) {
    CheckModelIndex(index, ArrayLen());
    array_[index] = value;
    SetChanged(true);
}

void TCustomInitValue::FillArray(const TIecValue& value) {
    if (array_.empty()) return;
    std::ranges::fill(array_, value);
    SetChanged(true);
}

bool TCustomInitValue::ReplaceArrayValues(const TIecValue& from, const TIecValue& to, IecTypeNo typeNo) {
    const auto matches = [&](const TIecValue& cell) { return TypedValuesEqual(cell, from, typeNo); };
    if (std::ranges::none_of(array_, matches)) return false;
    std::ranges::replace_if(array_, matches, to);
    SetChanged(true);
    return true;
}

void TCustomInitValue::TakeFromType(const TCustomInitValue& other, TTypeClass typeClass) {
    if (HasSimpleValue(typeClass)) SetValue(other.value_);
    if (typeClass == tcArray) SetArrayLen(other.ArrayLen());
}

bool TCustomInitValue::SameValue(const TCustomInitValue& other, TTypeClass typeClass, IecTypeNo typeNo) const {
    const auto equal = [typeNo](const TIecValue& a, const TIecValue& b) { return TypedValuesEqual(a, b, typeNo); };
    switch (typeClass) {
        case tcBasic: return equal(value_, other.value_);
        case tcEnum:
        case tcSubrange: return GetOrdValue() == other.GetOrdValue();
        case tcArray: return std::ranges::equal(array_, other.array_, equal);
        default: return typeClass == tcBlock;
    }
}

void TCustomInitValue::ApplyDefaultChange(TCustomInitValue& oldDefault, TCustomInitValue& newDefault, IecTypeNo typeNo,
                                          TTypeClass typeClass) {
    const Owned<TCustomInitValue> before = Clone();
    if (HasSimpleValue(typeClass)) {
        if (SameValue(oldDefault, typeClass, typeNo)) SetValue(newDefault.value_);
    } else if (typeClass == tcArray && ArrayLen() == oldDefault.ArrayLen() && ArrayLen() == newDefault.ArrayLen()) {
        for (std::size_t i = 0; i < array_.size(); ++i) {
            if (TypedValuesEqual(array_[i], oldDefault.array_[i], typeNo)) array_[i] = newDefault.array_[i];
        }
    } else {
        return;
    }
    oldDefault.Assign(*before);
    newDefault.Assign(*this);
}

Owned<TCustomInitValue> TCustomInitValue::Clone() const {
    auto copy = NewOwned<TCustomInitValue>();
    copy->Assign(*this);
    return copy;
}

void TCustomInitValue::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    // ArrayLen has sized the array: surplus entries are dropped, and missing ones stay zero.
    const auto readArray = [this](const TValueNode& node) {
        const TTreeList<TValueNode>& entries = node.AsList();
        for (std::size_t i = 0; i < std::min(entries.size(), array_.size()); ++i) array_[i] = EntryToValue(entries[i]);
    };
    const auto writeArray = [this] {
        TTreeList<TValueNode> entries(array_.size());
        std::ranges::transform(array_, entries.begin(), ValueToEntry);
        return TValueNode::List(std::move(entries));
    };
    const auto readSimple = [this](const TValueNode& node) { value_ = EntryToValue(node); };
    const auto writeSimple = [this] { return ValueToEntry(value_); };
    filer.DefineProperty("ArrayValues", readArray, writeArray, !array_.empty());
    filer.DefineProperty("SimpleValue", readSimple, writeSimple, array_.empty());
}

}  // namespace velmora
