// The one order of values that sorts, filters and searches share: null first, then numbers, then texts by the
// Russian collation.
#pragma once

#include <cstddef>

#include "platform/data/record.h"

namespace velmora {

// Negative, zero or positive.
int CompareCells(Cell left, Cell right, bool caseless);
// Equal for cells that compare equal, with or without regard to case.
std::size_t HashCell(Cell cell);

}  // namespace velmora
