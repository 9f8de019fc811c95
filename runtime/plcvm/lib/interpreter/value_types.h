// The C++ types in which the basic types of IEC 61131-3 are computed, and the result of a computation that can fail.
#pragma once

#include <cstdint>

#include "runtime/plcvm/lib/image/image.h"

namespace velmora::vm {

using Bool = bool;
using BoolByte = std::uint8_t;  // a BOOL as it is stored, where it is ordered or passed on unchanged
using Int = std::int16_t;
using Dint = std::int32_t;
using Real = float;
using Lreal = double;
using Time = double;      // milliseconds
using DateTime = double;  // UTC, days since 1899-12-30

template <class T>
struct Checked {
    T value;
    VmErrorCode error = VmErrorCode::None;
    std::int32_t parameter = 0;
};

}  // namespace velmora::vm
