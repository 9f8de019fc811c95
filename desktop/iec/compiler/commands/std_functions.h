// What each function of the standard library compiles into. Most become commands in line; the types come from the
// function's declaration.
#pragma once

#include <cstdint>

#include "desktop/iec/model/values/operations.h"

namespace velmora {

enum class TStdFunctionKind : std::uint8_t {
    Unknown,
    Unary,
    Binary,      // further inputs are combined from the left
    Conversion,  // from the input's type to the result's
    Comparison,  // of each input with the next
    Routine,     // the machine has it as a library call
    ArrayRead,
    ArrayWrite,
    Move,
    MoveArray,
    MoveOrdinal,
    MoveStruct,
    LowBound,
    HighBound,
    Neighbour,  // NEXT and PREV
};

struct TStdFunctionCode {
    TStdFunctionKind kind = TStdFunctionKind::Unknown;
    IecOperation operation = IecOperation::None;  // of the first four kinds; of a comparison, its test
};

TStdFunctionCode GetStdFunctionCode(std::int32_t id);

}  // namespace velmora
