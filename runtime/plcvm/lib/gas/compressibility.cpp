#include "runtime/plcvm/lib/gas/compressibility.h"

#include <cmath>

namespace velmora::gas {
namespace {

using std::cbrt;
using std::exp;
using std::pow;
using std::sqrt;

constexpr Limits kNx19Limits{.minTemperature = 250, .maxTemperature = 290, .maxPressure = 3};
constexpr Limits kGerg91Limits{.minTemperature = 250, .maxTemperature = 330, .maxPressure = 12};

std::optional<double> IfFinite(double value) {
    return std::isfinite(value) ? std::optional{value} : std::nullopt;
}

// The correction term of NX19, by the region in which the adjusted pressure and temperature lie.
std::optional<double> Nx19Theta(double pa, double tau) {
    const double base = 0.00075 * pow(pa, 2.3);
    if (Within(tau, 0, 0.3) && Within(pa, 0, 2)) {
        return base * exp(-20 * tau) + 0.0011 * sqrt(tau) * Square(pa) * Square(2.17 - pa + 1.4 * sqrt(tau));
    }
    const bool cold = tau < 0 && tau >= -0.25 && pa >= 0;
    if (!cold) return std::nullopt;

    const double tau2 = Square(tau);
    const double common = base * (2 - exp(20 * tau));
    if (pa < 1.3) return common + 1.317 * pa * (1.69 - Square(pa)) * Square(tau2);
    const double series = tau * (0.03249 + 18.028 * tau2) + tau2 * (2.0167 + tau2 * (42.844 + 200 * tau2));
    return common + 0.455 * (1.3 - pa) * (4.01952 - Square(pa)) * series;
}

struct Quadratic {
    double c0;
    double c1;
    double c2;

    double At(double x) const { return c0 + c1 * x + c2 * x * x; }
};

// The virial coefficients as functions of temperature. Component 1 is the hydrocarbon part, whose coefficients are
// also quadratic in its heat of combustion; 2 is nitrogen and 3 carbon dioxide.
constexpr Quadratic kB11[] = {{-0.425468, 0.002865, -4.62073e-6},
                              {0.000877118, -5.56281e-6, 8.81514e-9},
                              {-8.24747e-7, 4.31436e-9, -6.08319e-12}};
constexpr Quadratic kB22{-0.1446, 0.00074091, -9.1195e-7};
constexpr Quadratic kB33{-0.86834, 0.0040376, -5.1657e-6};
constexpr Quadratic kB23{-0.339693, 0.00161176, -2.04429e-6};
constexpr Quadratic kC111[] = {{-0.302488, 0.00195861, -3.16302e-6},
                               {0.000646422, -4.22876e-6, 6.88157e-9},
                               {-3.32805e-7, 2.2316e-9, -3.67713e-12}};
constexpr Quadratic kC222{0.0078498, -3.9895e-5, 6.1187e-8};
constexpr Quadratic kC333{0.0020513, 3.4888e-5, -8.3703e-8};
constexpr Quadratic kC223{0.00552066, -1.68609e-5, 1.57169e-8};
constexpr Quadratic kC233{0.00358783, 8.06674e-6, -3.25798e-8};

struct Mixture {
    double t;
    double x1;
    double x2;
    double x3;
    double heat;

    double Hydrocarbon(const Quadratic (&terms)[3]) const {
        return Quadratic{terms[0].At(t), terms[1].At(t), terms[2].At(t)}.At(heat);
    }
};

Mixture MixtureOf(const Gas& gas) {
    const double hydrocarbons = 1 - gas.nitrogen - gas.carbonDioxide;
    const double totalMass = 24.05525 * gas.StandardCompressibility() * gas.standardDensity;
    const double molarMass = (totalMass - 28.0135 * gas.nitrogen - 44.01 * gas.carbonDioxide) / hydrocarbons;
    return {gas.temperature, hydrocarbons, gas.nitrogen, gas.carbonDioxide, 128.64 + 47.479 * molarMass};
}

double SecondVirial(const Mixture& mixture) {
    const auto& [t, x1, x2, x3, heat] = mixture;
    const double b11 = mixture.Hydrocarbon(kB11);
    const double b22 = kB22.At(t);
    const double b33 = kB33.At(t);
    const double b12 = (0.72 + 1.875e-5 * Square(320 - t)) * (b11 + b22);
    return x1 * (x2 * b12 + x1 * b11 - 1.73 * x3 * sqrt(b11 * b33)) + x2 * (2 * x3 * kB23.At(t) + x2 * b22) +
           Square(x3) * b33;
}

double ThirdVirial(const Mixture& mixture) {
    const auto& [t, x1, x2, x3, heat] = mixture;
    const double c111 = mixture.Hydrocarbon(kC111);
    const double c222 = kC222.At(t);
    const double c333 = kC333.At(t);
    const double y = 0.92 + 0.0013 * (t - 270);
    const double term1 = x1 * c111 + 3 * x2 * y * cbrt(Square(c111) * c222) + 2.76 * x3 * cbrt(Square(c111) * c333);
    const double term2 = 3 * x1 * y * cbrt(c111 * Square(c222)) + x2 * c222 + 3 * x3 * kC223.At(t);
    const double term3 = 2.76 * x1 * cbrt(c111 * Square(c333)) + 3 * x2 * kC233.At(t) + x3 * c333;
    return Square(x1) * term1 + Square(x2) * term2 + Square(x3) * term3 + 6.6 * x1 * x2 * x3 * cbrt(c111 * c222 * c333);
}

}  // namespace

std::optional<double> CompressibilityNx19(const Gas& gas) {
    if (!gas.IsWithin(kNx19Limits)) return std::nullopt;
    const double pa = 0.6714 * gas.ReducedPressure() + 0.0147;
    const double ta = 0.71892 * gas.ReducedTemperature() + 0.0007;
    const std::optional<double> theta = Nx19Theta(pa, ta - 1.09);
    if (!theta) return std::nullopt;

    const double n = pow(ta, 5) / (Square(ta) * (6.60756 * ta - 4.42646) + 3.22706);
    const double k = n * (Square(ta) * (1.77218 - 0.8879 * ta) + 0.305131) / pow(ta, 4);
    const double b0 = 2 * n / 3 - Square(k);
    const double b1 = k * (n - Square(k)) + 0.1 * n * pa * (*theta - 1);
    const double b = pow(sqrt(pow(b0, 3) + Square(b1)) + b1, 1.0 / 3);
    const double z = pa * Square(1 + 0.00132 / pow(ta, 3.25)) / (10 * (b0 / b - b + k));
    return IfFinite(z / gas.StandardCompressibility());
}

std::optional<double> CompressibilityGerg91(const Gas& gas) {
    if (!gas.IsWithin(kGerg91Limits)) return std::nullopt;
    const Mixture mixture = MixtureOf(gas);
    const double scale = 1000 * gas.pressure / (2.7715 * gas.temperature);
    const double b = SecondVirial(mixture) * scale;
    const double c = ThirdVirial(mixture) * Square(scale);
    const double a0 = 1 + 1.5 * (b + c);
    const double a1 = 1 + b;
    const double s = cbrt(a0 - sqrt(Square(a0) - pow(a1, 3)));
    const double z = (1 + s + a1 / s) / 3;
    return IfFinite(z / gas.StandardCompressibility());
}

}  // namespace velmora::gas
