#include "runtime/io/signalgen/waveform.h"

#include <array>
#include <cmath>
#include <numbers>

#include "core/text/printf.h"
#include "platform/os/random.h"

namespace velmora {

double Waveform::At(std::chrono::milliseconds elapsed) const {
    constexpr double kDegreesPerTurn = 360;
    constexpr double kRadiansPerDegree = std::numbers::pi / 180;
    const std::int64_t periods = elapsed.count() / periodMs;
    const auto phaseMs = static_cast<double>(elapsed.count() % periodMs);
    const double span = max - min;
    const double rise = phaseMs * span / periodMs;

    switch (shape) {
        case Shape::Sine: {
            const double degrees = phaseMs * kDegreesPerTurn / periodMs;
            return min + span / 2 + span / 2 * std::sin(degrees * kRadiansPerDegree);
        }
        case Shape::Triangle: return periods % 2 == 0 ? max - rise : min + rise;
        case Shape::RisingSaw: return min + rise;
        case Shape::FallingSaw: return max - rise;
        case Shape::Pulse: return 1 - phaseMs / periodMs < duty ? max : min;
        case Shape::Random: return min + Rand() * span / kRandMax;
        case Shape::Counter: return min + static_cast<double>(periods) * step;
    }
    return min;
}

std::string_view Waveform::Name() const {
    constexpr std::array kNames{"SIN", "SAW1", "SAW2", "SAW3", "PULSE", "RANDOM", "COUNTER"};
    return kNames.at(static_cast<int>(shape) - static_cast<int>(Shape::Sine));
}

std::string Waveform::ParameterText() const {
    switch (shape) {
        case Shape::Pulse: return StrPrintf("T=%d, D=%g, ", periodMs, duty);
        case Shape::Counter: return StrPrintf("T=%d, I=%g, ", periodMs, step);
        case Shape::Random: return {};
        default: return StrPrintf("T=%d, ", periodMs);
    }
}

}  // namespace velmora
