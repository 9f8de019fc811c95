// Gas flow through a restriction by the equations of ISO 5167. The discharge coefficient depends on the Reynolds
// number and so on the flow itself, which is therefore found by iteration.
#pragma once

#include "runtime/plcvm/lib/gas/gas_properties.h"
#include "runtime/plcvm/lib/gas/restriction.h"

namespace velmora::gas {

// A pipe or a bore: its diameter in mm at the standard temperature, and the coefficients of its thermal expansion.
struct Duct {
    double diameter;
    double a0;
    double a1;
    double a2;
};

struct IsoMeter {
    Duct pipe;
    bool roughnessIsEquivalent;  // otherwise it is Ra
    double roughness;            // mm
    Device device;
    Duct bore;
    double edgeRadius;  // mm, when new
    bool averageEdgeWear;
    double years;
    int maxPasses;  // 0 for no limit
};

// All zero for invalid input.
struct IsoFlow {
    Outcome outcome = Outcome::InvalidInput;
    double standardFlow = 0;  // m3/h
    double volumeFlow = 0;    // m3/h at working conditions
    double massFlow = 0;      // kg/h
    double density = 0;       // kg/m3
    double viscosity = 0;     // micropascal seconds
    double adiabaticExponent = 0;
    double pipeExpansion = 0;  // millionths per K
    double pipeDiameter = 0;   // mm
    double boreExpansion = 0;
    double boreDiameter = 0;
    double beta = 0;
    double approachFactor = 0;
    double dischargeCoefficient = 0;
    double edgeCorrection = 0;
    double expansibility = 0;
    double roughnessCorrection = 0;
    double reynolds = 0;
    int passes = 0;
};

IsoFlow ComputeIsoFlow(const Stream& stream, const IsoMeter& meter);

}  // namespace velmora::gas
