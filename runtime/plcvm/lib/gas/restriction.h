// The restrictions of ISO 5167 (orifice plates, nozzles, the Venturi nozzle): their limits of use, discharge
// coefficients and corrections for pipe roughness. Lengths are in metres at working temperature.
#pragma once

namespace velmora::gas {

// The methods fix pi to these digits.
inline constexpr double kPi = 3.14159265;

enum class Device {
    CornerTapOrifice = 1,
    FlangeTapOrifice = 2,
    DAndHalfDOrifice = 3,
    IsaNozzle = 4,
    LongRadiusNozzle = 5,
    VenturiNozzle = 6,
};

struct RoughnessCorrection {
    double factor = 1;
    bool withinMethod = true;
};

struct Restriction {
    Device device;
    double pipe;
    double bore;
    double roughness;  // Ra
    double beta;       // bore over pipe

    bool IsOrifice() const { return device <= Device::DAndHalfDOrifice; }
    bool IsValid() const;
    bool AdmitsReynolds(double reynolds) const;
    double DischargeCoefficient(double reynolds) const;
    RoughnessCorrection Roughness(double reynolds) const;
};

}  // namespace velmora::gas
