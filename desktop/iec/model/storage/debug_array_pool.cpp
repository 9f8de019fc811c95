#include "desktop/iec/model/storage/debug_array_pool.h"

#include <algorithm>

#include "desktop/iec/model/types/data_type.h"
#include "platform/base/sequence.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TDebugArrayPool) {}

void TDebugArrayPool::Assign(const TPersistent& source) {
    if (const auto* const other = dynamic_cast<const TDebugArrayPool*>(&source)) records_ = other->records_;
}

Owned<TDebugArrayPool> TDebugArrayPool::Clone() const {
    auto copy = NewOwned<TDebugArrayPool>();
    copy->Assign(*this);
    copy->unitName = unitName;
    return copy;
}

int TDebugArrayPool::AddArray(const TDataType& type, const TCustomInitValue* initValue) {
    const TArrayDataTypeContainer* const array = type.AsArray();
    if (type.TypeClass() != tcArray || array == nullptr) return -1;

    TDebugArrayRecord record{.id = NewId(), .elementTypeNo = array->GetElementTypeNo(), .dimCount = array->DimCount()};
    std::ranges::transform(array->Shape().UsedDims(), record.bounds.begin(), [](const TDimPair& dim) {
        return VmArrayBounds{dim.low, dim.High()};
    });
    if (initValue != nullptr) record.cells.assign(initValue->ArrayValues().begin(), initValue->ArrayValues().end());
    record.cells.resize(array->GetElementCount());
    return records_.emplace_back(std::move(record)).id;
}

void TDebugArrayPool::Delete(int index) {
    CheckModelIndex(index, GetCount());
    records_.erase(records_.begin() + index);
}

const TDebugArrayRecord& TDebugArrayPool::GetItem(int index) const {
    CheckModelIndex(index, GetCount());
    return records_[index];
}

int TDebugArrayPool::IndexOfId(int id) const {
    return IndexWhere(records_, [id](const TDebugArrayRecord& record) { return record.id == id; });
}

int TDebugArrayPool::NewId() const {
    // Of the IDs from 1 to one more than the count, at least one is free.
    std::vector<char> taken(records_.size() + 1);
    for (const TDebugArrayRecord& record : records_) {
        if (record.id <= std::ssize(taken)) taken[record.id - 1] = true;
    }
    return IndexOfElement(taken, char{false}) + 1;
}

void TDebugArrayPool::Renumber(int start) {
    for (TDebugArrayRecord& record : records_) record.index = start++;
}

}  // namespace velmora
