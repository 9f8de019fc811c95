// The compressibility factor K of natural gas by the modified NX19 and GERG-91 methods.
// Both give nothing for a gas outside the method's range, and never a factor that is not finite.
#pragma once

#include <optional>

#include "runtime/plcvm/lib/gas/gas_properties.h"

namespace velmora::gas {

std::optional<double> CompressibilityNx19(const Gas& gas);
std::optional<double> CompressibilityGerg91(const Gas& gas);

}  // namespace velmora::gas
