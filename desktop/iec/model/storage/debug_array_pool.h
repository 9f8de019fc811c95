// The arrays of one unit with their initial contents, as the compiler lays them out and the debugger shows them.
// A pool belongs to a unit's template, or is the compiler's own copy of one.
#pragma once

#include <string>
#include <vector>

#include "desktop/iec/model/values/array_shape.h"
#include "desktop/iec/model/values/init_value.h"

namespace velmora {

class TDataType;

struct TDebugArrayRecord {
    std::int32_t id = 0;     // from 1, unique in its pool
    std::int32_t index = 0;  // see Renumber
    IecTypeNo elementTypeNo = kNoType;
    std::int32_t elementSize = 1;  // cells
    std::int32_t dimCount = 0;
    std::array<VmArrayBounds, kMaxDimCount> bounds{};
    std::vector<TIecValue> cells;  // row-major

    std::int32_t ElementCount() const { return static_cast<std::int32_t>(cells.size()); }
    std::int32_t TotalSize() const { return kArrayHeaderSize + kArrayCellSize * ElementCount(); }
};

class TDebugArrayPool : public TChangeComponent {
    VELMORA_CLASS(TDebugArrayPool, TChangeComponent)

    std::string unitName;

    void Assign(const TPersistent& source) override;  // the records only
    Owned<TDebugArrayPool> Clone() const;

    // Gives the new ID, or -1 if the type is no array. Cells that the holder lacks are zero.
    int AddArray(const TDataType& type, const TCustomInitValue* initValue);
    void Delete(int index);
    void Clear() { records_.clear(); }

    int GetCount() const { return static_cast<int>(records_.size()); }
    const TDebugArrayRecord& GetItem(int index) const;
    const std::vector<TDebugArrayRecord>& Records() const { return records_; }
    int IndexOfId(int id) const;
    int NewId() const;  // the least that is free
    void Renumber(int start);

private:
    std::vector<TDebugArrayRecord> records_;
};

}  // namespace velmora
