// Natural gas at working conditions: the properties that the compressibility and flow-rate methods share.
// The figures in this folder are the coefficients of published methods and have no meaning apart from their formula.
#pragma once

namespace velmora::gas {

inline constexpr double kStandardTemperature = 293.15;  // K

// The RESULT output of every gas function.
enum class Outcome { Computed = 0, OutsideMethod = 1, InvalidInput = 2 };

// False for NaN.
constexpr bool Within(double value, double low, double high) {
    return value >= low && value <= high;
}

constexpr double Square(double value) {
    return value * value;
}

// Where a method may be applied.
struct Limits {
    double minTemperature;
    double maxTemperature;
    double maxPressure;
};

struct Gas {
    double temperature;      // K
    double pressure;         // absolute, MPa
    double standardDensity;  // kg/m3
    double nitrogen;         // mole fraction
    double carbonDioxide;    // mole fraction

    bool IsWithin(const Limits& limits) const;
    double ReducedPressure() const;
    double ReducedTemperature() const;
    double StandardCompressibility() const;
    double Density(double compressibility) const;  // kg/m3
    double LowPressureViscosity() const;           // micropascal seconds
    double Viscosity() const;                      // the same, corrected for pressure
    double AdiabaticExponent() const;
};

// Gas passing a restriction in a pipe.
struct Stream {
    Gas gas;
    double compressibility;
    double differentialPressure;  // MPa

    bool IsValid() const;
    double RelativeDrop() const { return differentialPressure / gas.pressure; }
};

// A diameter measured at the standard temperature, at the given one; the expansion coefficient is in 1/K.
double ExpandedDiameter(double diameter, double expansion, double temperature);

// The mean radius in mm of an orifice's edge over its years of service, as it wears from its initial radius.
double MeanEdgeRadius(double initialRadius, double years);

// The radius in mm at the end of those years.
double FinalEdgeRadius(double initialRadius, double years);

// The share of a roughness correction that applies at a Reynolds number.
double RoughnessShare(double reynolds);

}  // namespace velmora::gas
