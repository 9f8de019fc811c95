#include "runtime/plcvm/lib/gas/stolz_flow.h"

#include <cmath>

namespace velmora::gas {
namespace {

using std::pow;

constexpr double kMaxExpansion = 0.001;
constexpr double kMaxEdgeRadius = 0.05;
constexpr double kMaxYears = 20;
constexpr double kMaxReynolds = 1e8;
constexpr double kViscosityCorrectedAbove = 0.5;  // MPa
constexpr double kSharpEdgeBore = 125;            // mm; the wear of a wider bore's edge does not matter
constexpr double kInch = 25.4;

// At working temperature, in mm.
struct Geometry {
    double pipe;
    double bore;
    double beta = bore / pipe;
    double beta4 = pow(beta, 4);

    bool IsValid() const { return Within(pipe, 50, 1000) && bore >= 12.5 && Within(beta, 0.2, 0.75); }
};

bool IsValid(const StolzMeter& meter) {
    return Within(meter.pipeExpansion, 0, kMaxExpansion) && Within(meter.boreExpansion, 0, kMaxExpansion) &&
           Within(meter.edgeRadius, 0, kMaxEdgeRadius) && Within(meter.years, 0, kMaxYears);
}

// Without the Reynolds term.
double DischargeCoefficient(Taps taps, const Geometry& g) {
    const double corner = 0.5959 + 0.0312 * pow(g.beta, 2.1) - 0.184 * pow(g.beta, 8);
    const double upstream = 0.09 * g.beta4 / (1 - g.beta4);
    switch (taps) {
        case Taps::Flange: return corner + kInch / g.pipe * (upstream - 0.0337 * pow(g.beta, 3));
        case Taps::DAndHalfD: return corner + upstream - 0.015839 * pow(g.beta, 3);
        case Taps::Corner: break;
    }
    return corner;
}

double EdgeCorrection(const StolzMeter& meter, const Geometry& g) {
    if (g.bore >= kSharpEdgeBore) return 1;
    return 1.0547 - 0.0575 * std::exp(-149 * MeanEdgeRadius(meter.edgeRadius, meter.years) / g.bore);
}

// What the pipe's roughness adds to the flow at the highest Reynolds numbers; 0 for a smooth pipe.
double RoughnessEffect(const StolzMeter& meter, const Geometry& g) {
    const double relative = 1e4 * meter.roughness / g.pipe;
    const bool smooth = pow(10, (1 / (10 * g.beta4) + 8) / 14) >= relative;
    return smooth ? 0 : g.beta4 * (0.07 * std::log10(relative) - 0.04);
}

double LeastReynolds(Taps taps, const Geometry& g) {
    if (taps != Taps::Corner) return 1260 * Square(g.beta) * g.pipe;
    return g.beta <= 0.45 ? 5000 : 10000;
}

}  // namespace

StolzFlow ComputeStolzFlow(Taps taps, const Stream& stream, const StolzMeter& meter) {
    const Gas& gas = stream.gas;
    const Geometry g{ExpandedDiameter(meter.pipeDiameter, meter.pipeExpansion, gas.temperature),
                     ExpandedDiameter(meter.boreDiameter, meter.boreExpansion, gas.temperature)};
    if (!stream.IsValid() || !IsValid(meter) || !g.IsValid()) return {};

    StolzFlow flow{.outcome = Outcome::OutsideMethod,
                   .density = gas.Density(stream.compressibility),
                   .viscosity = gas.pressure > kViscosityCorrectedAbove ? gas.Viscosity() : gas.LowPressureViscosity(),
                   .adiabaticExponent = gas.AdiabaticExponent()};
    if (stream.differentialPressure == 0) return flow;

    const double discharge = DischargeCoefficient(taps, g);
    const double expansibility = 1 - (0.41 + 0.35 * g.beta4) * stream.RelativeDrop() / flow.adiabaticExponent;
    const double head = std::sqrt(1000 * gas.pressure * stream.differentialPressure /
                                  (gas.standardDensity * gas.temperature * stream.compressibility));
    const double smoothFlow =
        6.8013 * Square(g.bore) / std::sqrt(1 - g.beta4) * discharge * EdgeCorrection(meter, g) * expansibility * head;

    // The Reynolds number is estimated with half the roughness effect, and then tells how much of it applies.
    const double roughness = RoughnessEffect(meter, g);
    const double estimatedMassFlow = smoothFlow * (1 + 0.5 * roughness) * gas.standardDensity;
    const double estimatedReynolds = 0.35368 * estimatedMassFlow / (flow.viscosity * g.pipe) * 1e6;
    const double correction = 1 + 0.0029 * pow(g.beta, 2.5) * pow(1e6 / estimatedReynolds, 0.75) / discharge;
    const double reynolds = estimatedReynolds * correction;

    flow.standardFlow = smoothFlow * correction * (1 + roughness * RoughnessShare(reynolds));
    flow.massFlow = flow.standardFlow * gas.standardDensity;
    if (!std::isfinite(flow.massFlow)) return {};
    if (Within(reynolds, LeastReynolds(taps, g), kMaxReynolds)) flow.outcome = Outcome::Computed;
    return flow;
}

}  // namespace velmora::gas
