// The test signals of the generator, as functions of the time since a channel started.
// Values are raw: the point's own conversion applies to them as to any input.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace velmora {

// The hardware types of the channels.
enum class Shape { Sine = 1601, Triangle, RisingSaw, FallingSaw, Pulse, Random, Counter };

struct Waveform {
    Shape shape = Shape::Sine;
    double min = 0;
    double max = 0;
    int periodMs = 5000;  // at least 1; of a counter, one step; of a triangle, one slope
    double duty = 0.5;    // the share of a period, at its end, for which a pulse is high
    double step = 1;

    double At(std::chrono::milliseconds elapsed) const;

    // For the dump: "SIN"; and the parameters that the shape uses, each followed by ", ".
    std::string_view Name() const;
    std::string ParameterText() const;
};

}  // namespace velmora
