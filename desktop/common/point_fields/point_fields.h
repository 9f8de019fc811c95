// The captions under which the desktop programs show the fields of a point, to which the variables of control
// programs and of schemes are bound.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

struct TPointFieldIdent {
    std::int32_t field;
    std::string_view caption;
};

// In the order in which lists offer them.
std::span<const TPointFieldIdent> GetPointFieldIdents();

// Empty for a field without a caption.
std::string_view PointFieldToIdent(std::int32_t field);

}  // namespace velmora
