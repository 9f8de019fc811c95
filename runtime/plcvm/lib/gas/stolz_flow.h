// Gas flow through an orifice plate by the older method: the Stolz equation, with its Reynolds term applied as one
// correction step.
#pragma once

#include "runtime/plcvm/lib/gas/gas_properties.h"

namespace velmora::gas {

enum class Taps { Corner, Flange, DAndHalfD };

// Lengths are in mm at the standard temperature, expansion coefficients in 1/K.
struct StolzMeter {
    double pipeDiameter;
    double pipeExpansion;
    double roughness;
    double boreDiameter;
    double boreExpansion;
    double edgeRadius;
    double years;
};

// All zero for invalid input.
struct StolzFlow {
    Outcome outcome = Outcome::InvalidInput;
    double density = 0;    // kg/m3
    double viscosity = 0;  // micropascal seconds
    double adiabaticExponent = 0;
    double standardFlow = 0;  // m3/h
    double massFlow = 0;      // kg/h
};

StolzFlow ComputeStolzFlow(Taps taps, const Stream& stream, const StolzMeter& meter);

}  // namespace velmora::gas
