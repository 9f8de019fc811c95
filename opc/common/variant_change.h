// Conversion of values between the variant types of the OPC interfaces, as clients of OPC servers expect it: reals
// round half to even, TRUE is -1, texts read and write numbers in the user's format, and a value that the target
// cannot hold gives DISP_E_OVERFLOW.
#pragma once

#include <cstdint>
#include <string>

#include "opc/interfaces/results.h"
#include "platform/base/variant.h"

namespace velmora {

// The type number of a value, as the interfaces carry it.
inline std::uint16_t VarTypeOf(const Variant& value) {
    return static_cast<std::uint16_t>(value.Type());
}

// S_OK and the converted value, or the reason and an unchanged `result`.
HRESULT VariantChangeType(const Variant& source, std::uint16_t type, Variant& result);

// The standard name of a variant type, or its decimal number.
std::string VarTypeName(std::uint16_t type);

// Whether the type is one that the conversion can produce.
bool IsConvertibleType(std::uint16_t type);

}  // namespace velmora
