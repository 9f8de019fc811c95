// The value types of points, conditions, control commands and program variables.
// A value of any of them is kept as a double; the type says how it is rounded, shown and sent.
#pragma once

#include <cstdint>

namespace velmora {

enum class TBasicType : std::int32_t {
    None = 0,
    Bool = 1,
    Dint = 2,
    Lreal = 3,
    Int = 4,
    Real = 5,
    Time = 6,         // milliseconds
    DateAndTime = 7,  // days since 1899-12-30
    String = 8,
    Udint = 12,
    Uint = 13,
};

// The types that are scaled and checked against limits.
constexpr bool IsNumeric(TBasicType type) {
    return type >= TBasicType::Dint && type <= TBasicType::Real;
}

}  // namespace velmora
