#include "runtime/plcvm/lib/gas/iso_flow.h"

#include <cmath>

namespace velmora::gas {
namespace {

using std::pow;

constexpr double kMicro = 1e-6;
constexpr double kMillimetresPerMetre = 1000;
constexpr double kPascalsPerMegapascal = 1e6;
constexpr double kSecondsPerHour = 3600;
constexpr double kFreezingPoint = 273.15;
constexpr double kFirstReynolds = 1e6;
constexpr double kConverged = 1e-5;
constexpr int kMostPasses = 1000;

// In millionths per K.
double ThermalExpansion(const Duct& duct, double temperature) {
    const double theta = (temperature - kFreezingPoint) / 1000;
    return duct.a0 + duct.a1 * theta + duct.a2 * Square(theta);
}

double EdgeCorrection(const IsoMeter& meter, double boreDiameter) {
    const double radius = meter.averageEdgeWear ? MeanEdgeRadius(meter.edgeRadius, meter.years)
                                                : FinalEdgeRadius(meter.edgeRadius, meter.years);
    return radius <= 0.0004 * boreDiameter ? 1 : 0.9826 + pow(radius / boreDiameter + 0.0007773, 0.6);
}

// Not a number where the equation for nozzles has no real root.
double Expansibility(const Restriction& restriction, double relativeDrop, double kappa) {
    const double beta4 = pow(restriction.beta, 4);
    const double t = 1 - relativeDrop;
    if (t == 1) return 1;
    if (restriction.IsOrifice()) return 1 - (0.351 + 0.256 * beta4 + 0.93 * Square(beta4)) * (1 - pow(t, 1 / kappa));
    const double expanded = pow(t, 2 / kappa);
    return std::sqrt(kappa * expanded / (kappa - 1) * (1 - beta4) / (1 - beta4 * expanded) *
                     (1 - pow(t, (kappa - 1) / kappa)) / (1 - t));
}

// Fills in everything of `flow` that depends on the Reynolds number.
void Iterate(IsoFlow& flow, const Restriction& restriction, double differentialPressure, int maxPasses) {
    const double idealFlow = kPi / 4 * Square(restriction.bore) * flow.approachFactor * flow.edgeCorrection *
                             flow.expansibility *
                             std::sqrt(2 * kPascalsPerMegapascal * differentialPressure * flow.density);
    double massFlow = 0;  // kg/s
    RoughnessCorrection roughness;
    bool finished = false;
    flow.reynolds = kFirstReynolds;
    while (!finished && flow.passes < kMostPasses) {
        flow.dischargeCoefficient = restriction.DischargeCoefficient(flow.reynolds);
        roughness = restriction.Roughness(flow.reynolds);
        const double previous = massFlow;
        massFlow = idealFlow * flow.dischargeCoefficient * roughness.factor;
        flow.reynolds = 4 * massFlow / (kPi * restriction.pipe * flow.viscosity * kMicro);
        ++flow.passes;
        const bool converged = flow.passes > 1 && std::abs(massFlow - previous) / massFlow <= kConverged;
        finished = converged || flow.passes == maxPasses || massFlow == 0 || !std::isfinite(massFlow);
    }
    flow.roughnessCorrection = roughness.factor;
    flow.massFlow = massFlow * kSecondsPerHour;
    const bool withinMethod = finished && roughness.withinMethod && restriction.AdmitsReynolds(flow.reynolds);
    flow.outcome = withinMethod ? Outcome::Computed : Outcome::OutsideMethod;
}

}  // namespace

IsoFlow ComputeIsoFlow(const Stream& stream, const IsoMeter& meter) {
    const bool meterValid = meter.edgeRadius >= 0 && meter.roughness >= 0 && meter.years >= 0;
    if (!stream.IsValid() || !meterValid) return {};

    const Gas& gas = stream.gas;
    IsoFlow flow;
    flow.pipeExpansion = ThermalExpansion(meter.pipe, gas.temperature);
    flow.boreExpansion = ThermalExpansion(meter.bore, gas.temperature);
    flow.pipeDiameter = ExpandedDiameter(meter.pipe.diameter, flow.pipeExpansion * kMicro, gas.temperature);
    flow.boreDiameter = ExpandedDiameter(meter.bore.diameter, flow.boreExpansion * kMicro, gas.temperature);
    const double roughness = meter.roughnessIsEquivalent ? meter.roughness / kPi : meter.roughness;
    const Restriction restriction{.device = meter.device,
                                  .pipe = flow.pipeDiameter / kMillimetresPerMetre,
                                  .bore = flow.boreDiameter / kMillimetresPerMetre,
                                  .roughness = roughness / kMillimetresPerMetre,
                                  .beta = flow.boreDiameter / flow.pipeDiameter};
    if (!restriction.IsValid()) return {};

    flow.beta = restriction.beta;
    flow.approachFactor = 1 / std::sqrt(1 - pow(flow.beta, 4));
    flow.edgeCorrection = restriction.IsOrifice() ? EdgeCorrection(meter, flow.boreDiameter) : 1;
    flow.density = gas.Density(stream.compressibility);
    flow.viscosity = gas.Viscosity();
    flow.adiabaticExponent = gas.AdiabaticExponent();
    flow.expansibility = Expansibility(restriction, stream.RelativeDrop(), flow.adiabaticExponent);
    Iterate(flow, restriction, stream.differentialPressure, meter.maxPasses);
    if (!std::isfinite(flow.massFlow)) return {};

    flow.standardFlow = flow.massFlow / gas.standardDensity;
    flow.volumeFlow = flow.massFlow / flow.density;
    return flow;
}

}  // namespace velmora::gas
