#include "desktop/iec/model/values/array_shape.h"

#include <utility>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr char kOverflow[] = "Integer overflow";

constexpr bool IsDimCount(int count) {
    return count >= 1 && count <= kMaxDimCount;
}

}  // namespace

std::int32_t TDimPair::High() const {
    const std::int64_t high = std::int64_t{low} + count - 1;
    if (!std::in_range<std::int32_t>(high)) throw Exception{kOverflow};
    return static_cast<std::int32_t>(high);
}

std::span<const TDimPair> TArrayShape::UsedDims() const {
    return std::span{dims}.first(IsDimCount(dimCount) ? dimCount : 0);
}

std::int32_t TArrayShape::ElementCount() const {
    std::int64_t count = IsDimCount(dimCount) ? 1 : 0;
    for (const TDimPair& dim : UsedDims()) {
        if (dim.count <= 0) return 0;
        count *= dim.count;
        CheckArraySize(count);
    }
    return static_cast<std::int32_t>(count);
}

void CheckArraySize(std::int64_t elementCount) {
    if (elementCount > kMaxArrayElements)
        throw Exception{Format("Недопустимое число элементов массива (%d)"_cp, elementCount)};
}

std::int32_t DimIndexToOffset(int dimCount, const TDimValues& indices, const TDimValues& counts) {
    if (!IsDimCount(dimCount)) return -1;
    std::int64_t offset = 0;
    for (int dim = 0; dim < dimCount; ++dim) {
        offset = offset * counts[dim] + indices[dim];
        if (!std::in_range<std::int32_t>(offset)) {
            throw Exception{Format(
                "Не удается получить линейный адрес элемента массива из-за следующей ошибки:\r\n%s"_cp, kOverflow)};
        }
    }
    return static_cast<std::int32_t>(offset);
}

TDimValues OffsetToDimIndex(int dimCount, std::int32_t offset, const TDimValues& counts) {
    TDimValues indices{-1, -1, -1};
    if (!IsDimCount(dimCount)) return indices;
    for (int dim = dimCount - 1; dim > 0; --dim) {
        if (counts[dim] <= 0) {
            throw Exception{Format("Не удается получить индексы элемента массива из-за следующей ошибки:\r\n%s"_cp,
                                   "Division by zero")};
        }
        indices[dim] = offset % counts[dim];
        offset /= counts[dim];
    }
    indices[0] = offset;
    return indices;
}

}  // namespace velmora
