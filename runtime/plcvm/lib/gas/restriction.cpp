#include "runtime/plcvm/lib/gas/restriction.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "runtime/plcvm/lib/gas/gas_properties.h"

namespace velmora::gas {
namespace {

using std::exp;
using std::log10;
using std::pow;

constexpr double kInch = 0.0254;
constexpr double kSmallPipe = 0.07112;
constexpr double kRoughnessUnit = 1e-4;  // limits of roughness are given in these parts of the pipe's diameter

// The distances of the pressure taps from the plate, in pipe diameters.
struct TapSpacing {
    double upstream;
    double downstream;
};

TapSpacing TapSpacingOf(const Restriction& r) {
    if (r.device == Device::FlangeTapOrifice) return {kInch / r.pipe, kInch / r.pipe};
    if (r.device == Device::DAndHalfDOrifice) return {1, 0.47};
    return {0, 0};
}

// The Reader-Harris/Gallagher equation.
double OrificeDischarge(const Restriction& r, double reynolds) {
    const double beta = r.beta;
    const auto [l1, l2] = TapSpacingOf(r);
    const double a = pow(19000 * beta / reynolds, 0.8);
    const double m2 = 2 * l2 / (1 - beta);
    const double base = 0.5961 + 0.0261 * Square(beta) - 0.216 * pow(beta, 8);
    const double slope =
        0.000521 * pow(1e6 * beta / reynolds, 0.7) + (0.0188 + 0.0063 * a) * pow(beta, 3.5) * pow(1e6 / reynolds, 0.3);
    const double upstream =
        (0.043 + 0.080 * exp(-10 * l1) - 0.123 * exp(-7 * l1)) * (1 - 0.11 * a) * pow(beta, 4) / (1 - pow(beta, 4));
    const double downstream = 0.031 * (m2 - 0.8 * pow(m2, 1.1)) * pow(beta, 1.3);
    const double smallPipe = r.pipe < kSmallPipe ? 0.011 * (0.75 - beta) * (2.8 - r.pipe / kInch) : 0;
    return base + slope + upstream - downstream + smallPipe;
}

// The roughest pipe that a nozzle needs no correction in.
double NozzleRoughnessLimit(const Restriction& r) {
    struct Knot {
        double beta;
        double limit;
    };
    static constexpr Knot kKnots[] = {{0.35, 8},   {0.36, 5.9}, {0.38, 4.3}, {0.40, 3.4}, {0.42, 2.8}, {0.44, 2.4},
                                      {0.46, 2.1}, {0.48, 1.9}, {0.50, 1.8}, {0.60, 1.4}, {0.70, 1.3}, {0.77, 1.2}};
    const double beta = std::clamp(r.beta, kKnots[0].beta, std::rbegin(kKnots)->beta);
    const Knot* above = std::ranges::lower_bound(kKnots + 1, std::end(kKnots), beta, {}, &Knot::beta);
    const Knot* below = above - 1;
    const double share = (beta - below->beta) / (above->beta - below->beta);
    return std::lerp(below->limit, above->limit, share) * r.pipe * kRoughnessUnit;
}

RoughnessCorrection NozzleRoughness(const Restriction& r, double reynolds) {
    if (r.roughness <= NozzleRoughnessLimit(r)) return {};
    const double equivalent = kPi * r.roughness;
    const double effect = (0.0451 * log10(1e4 * equivalent / r.pipe) - 0.025) * pow(r.beta, 4);
    return {.factor = 1 + effect * RoughnessShare(reynolds),
            .withinMethod = reynolds >= 1e4 && equivalent <= 0.003 * r.pipe};
}

// An orifice needs no correction in a pipe whose roughness lies between these two.
double OrificeLeastRoughness(const Restriction& r, double reynolds) {
    if (reynolds < 3e6) return 0;
    const double x = log10(reynolds);
    const double root = r.beta < 0.65 ? Square(x) * (0.1382 - 0.23762 * r.beta) + x * (3.469 * r.beta - 2.0118) +
                                            7.1592 - 12.387 * r.beta
                                      : x * (0.243081 - 0.0162562 * x) - 0.892353;
    return Square(std::max(root, 0.0)) * r.pipe * kRoughnessUnit;
}

double OrificeGreatestRoughness(const Restriction& r, double reynolds) {
    if (reynolds <= 1e4) return (0.718866 * pow(r.beta, -3.887) + 0.364) * r.pipe * kRoughnessUnit;

    struct Cubic {
        double c3, c2, c1, c0;
        double At(double x) const { return x * (x * (c3 * x + c2) + c1) + c0; }
    };
    struct Fit {
        Cubic scale, offset, exponent;
    };
    static constexpr Fit kLow{
        {0, 0.41841, -3.7114, 8.87}, {0, 0.76477, 5.7094, -10.244}, {0, 0.732485, -5.5844, 6.7307}};
    static constexpr Fit kMiddle{{-0.07567, 1.6117, -11.458, 27.23},
                                 {-0.076764, 1.05567, -3.8765, 1.7622},
                                 {0.106143, -2.09397, 12.426, -25.928}};
    static constexpr Fit kHigh{{-0.039226, 0.88147, -6.60709, 16.5416},
                               {0.23583, -5.1885, 37.935, -92.029},
                               {-0.799765, 17.795, -132.2, 322.594}};
    const Fit& fit = reynolds <= 1e5 ? kLow : reynolds <= 3e6 ? kMiddle : kHigh;
    const double x = log10(reynolds);
    const double limit = fit.scale.At(x) * pow(std::min(r.beta, 0.65), fit.exponent.At(x)) + fit.offset.At(x);
    return std::clamp(limit, 0.0, 15.0) * r.pipe * kRoughnessUnit;
}

double FrictionFactor(double roughness, double pipe, double reynolds) {
    const double relative = kPi * roughness / pipe;
    const double g = 0.26954 * relative;
    const double h = 5.035 / reynolds;
    return 1 / Square(1.74 - 2 * log10(2 * relative - 37.361 * log10(g - h * log10(g + 3.3333 * h)) / reynolds));
}

RoughnessCorrection OrificeRoughness(const Restriction& r, double reynolds) {
    const auto beyond = [&](double limit) {
        const double excess = FrictionFactor(r.roughness, r.pipe, reynolds) - FrictionFactor(limit, r.pipe, reynolds);
        return 1 + 5.22 * pow(r.beta, 3.5) * excess;
    };
    const double least = OrificeLeastRoughness(r, reynolds);
    if (r.roughness < least) return {.factor = beyond(least)};
    const double greatest = OrificeGreatestRoughness(r, reynolds);
    return {.factor = r.roughness <= greatest ? 1 : beyond(greatest), .withinMethod = reynolds <= 1e8};
}

}  // namespace

bool Restriction::IsValid() const {
    switch (device) {
        case Device::CornerTapOrifice:
        case Device::FlangeTapOrifice:
        case Device::DAndHalfDOrifice: return Within(pipe, 0.05, 1) && bore >= 0.0125 && Within(beta, 0.2, 0.75);
        case Device::IsaNozzle: return Within(pipe, 0.05, 0.5) && Within(beta, 0.3, 0.8);
        case Device::LongRadiusNozzle: return Within(pipe, 0.05, 0.63) && Within(beta, 0.2, 0.8);
        case Device::VenturiNozzle: return Within(pipe, 0.065, 0.5) && bore >= 0.05 && Within(beta, 0.316, 0.775);
    }
    return false;
}

bool Restriction::AdmitsReynolds(double reynolds) const {
    switch (device) {
        case Device::CornerTapOrifice:
        case Device::DAndHalfDOrifice: return reynolds >= (beta <= 0.56 ? 5000 : 16000 * Square(beta));
        case Device::FlangeTapOrifice: return reynolds >= std::max(5000.0, 170000 * Square(beta) * pipe);
        case Device::IsaNozzle: return Within(reynolds, beta < 0.44 ? 70000 : 20000, 1e7);
        case Device::LongRadiusNozzle: return Within(reynolds, 10000, 1e7);
        case Device::VenturiNozzle: return Within(reynolds, 150000, 2e6);
    }
    return false;
}

double Restriction::DischargeCoefficient(double reynolds) const {
    switch (device) {
        case Device::IsaNozzle:
            return 0.99 - 0.2262 * pow(beta, 4.1) -
                   (0.00175 * Square(beta) - 0.0033 * pow(beta, 4.15)) * pow(1e6 / reynolds, 1.15);
        case Device::LongRadiusNozzle: return 0.9965 - 0.00653 * std::sqrt(beta * 1e6 / reynolds);
        case Device::VenturiNozzle: return 0.9858 - 0.196 * pow(beta, 4.5);
        default: return OrificeDischarge(*this, reynolds);
    }
}

RoughnessCorrection Restriction::Roughness(double reynolds) const {
    if (IsOrifice()) return OrificeRoughness(*this, reynolds);
    if (device == Device::LongRadiusNozzle) return {.withinMethod = roughness <= 0.00032 * pipe};
    return NozzleRoughness(*this, reynolds);
}

}  // namespace velmora::gas
