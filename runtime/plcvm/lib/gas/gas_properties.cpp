#include "runtime/plcvm/lib/gas/gas_properties.h"

#include <cmath>

namespace velmora::gas {
namespace {

constexpr double kStandardPressure = 0.101325;  // MPa
constexpr double kLeastPositive = 1e-6;
constexpr double kMaxStandardDensity = 2;
constexpr double kMaxCompressibility = 10;
constexpr double kMaxRelativeDrop = 0.25;
constexpr Limits kFlowLimits{.minTemperature = 240, .maxTemperature = 360, .maxPressure = 10};
constexpr double kWornEdgeRadius = 0.195;  // mm
constexpr double kEdgeWearYears = 3;

}  // namespace

bool Gas::IsWithin(const Limits& limits) const {
    const bool mixtureValid = nitrogen >= 0 && carbonDioxide >= 0 && nitrogen + carbonDioxide <= 1;
    return mixtureValid && Within(temperature, limits.minTemperature, limits.maxTemperature) &&
           Within(pressure, kLeastPositive, limits.maxPressure) &&
           Within(standardDensity, kLeastPositive, kMaxStandardDensity);
}

double Gas::ReducedPressure() const {
    return pressure / (2.9585 * (1.608 - 0.05994 * standardDensity + carbonDioxide - 0.392 * nitrogen));
}

double Gas::ReducedTemperature() const {
    return temperature / (88.25 * (0.9915 + 1.759 * standardDensity - carbonDioxide - 1.681 * nitrogen));
}

double Gas::StandardCompressibility() const {
    return 1 - Square(0.0741 * standardDensity - 0.006 - 0.063 * nitrogen - 0.0575 * carbonDioxide);
}

double Gas::Density(double compressibility) const {
    return standardDensity * pressure * kStandardTemperature / (compressibility * temperature * kStandardPressure);
}

double Gas::LowPressureViscosity() const {
    return 3.24 * (std::sqrt(temperature) + 1.37 - 9.09 * std::pow(standardDensity, 0.125)) /
           (std::sqrt(standardDensity) + 2.08 - 1.5 * (nitrogen + carbonDioxide));
}

double Gas::Viscosity() const {
    return LowPressureViscosity() * (1 + Square(ReducedPressure()) / (30 * (ReducedTemperature() - 1)));
}

double Gas::AdiabaticExponent() const {
    const double ratio = pressure / temperature;
    return 1.556 * (1 + 0.074 * nitrogen) - 0.00039 * temperature * (1 - 0.68 * nitrogen) - 0.208 * standardDensity +
           384 * (1 - nitrogen) * std::pow(ratio, 2.23) + 26.4 * nitrogen * std::pow(ratio, 1.43);
}

bool Stream::IsValid() const {
    return gas.IsWithin(kFlowLimits) && Within(compressibility, kLeastPositive, kMaxCompressibility) &&
           differentialPressure >= 0 && RelativeDrop() <= kMaxRelativeDrop;
}

double ExpandedDiameter(double diameter, double expansion, double temperature) {
    return diameter * (1 + expansion * (temperature - kStandardTemperature));
}

double MeanEdgeRadius(double initialRadius, double years) {
    if (years == 0) return initialRadius;
    const double worn = 1 - std::exp(-years / kEdgeWearYears);
    return kWornEdgeRadius - kEdgeWearYears * (kWornEdgeRadius - initialRadius) * worn / years;
}

double FinalEdgeRadius(double initialRadius, double years) {
    return kWornEdgeRadius - (kWornEdgeRadius - initialRadius) * std::exp(-years / kEdgeWearYears);
}

double RoughnessShare(double reynolds) {
    return reynolds < 1e6 ? 1 - Square(std::log10(reynolds) - 6) / 4 : 1;
}

}  // namespace velmora::gas
