// What the two calculator probes share: their line settings, the address and interface prompts, and the lines of
// their prints, "<label><code><value>\t\tGOOD".
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "drivers/common/serial_options.h"
#include "tools/probes/frame/devices.h"
#include "tools/probes/frame/line.h"

namespace velmora::probe {

inline constexpr SerialLineOptions kCalcStartOptions{.baudRate = 9600,
                                                     .dataBits = 8,
                                                     .parity = 'N',
                                                     .stopBits = 1,
                                                     .firstByteTimeout = 2000,
                                                     .lastByteTimeout = 1500,
                                                     .retryCount = 3,
                                                     .scanDelay = 250};

// "Enter device address (0..29, 255) [1]: "; an invalid answer ends the command and is not remembered.
int AskCalcAddress(int& remembered);
// "Enter SPNet interface (1/2) [1]: "
int AskInterface();
// "Enter <what> number (1..<count>) [1]: "
int AskSection(std::string_view what, int count);

using CalcLineExports = SerialLineExports;

void RunCalcProbe(const CalcLineExports& exports, const std::function<void(Line&, CommandMenu&)>& run);

// The lines of "g": the gate's type, its value and its address, under the parameter of `gate`, 003 or 004.
void PrintGateData(std::uint32_t valid, int gate, std::int32_t value, std::int16_t address, std::string_view type);

struct PrintColumns {
    int label;
    int code;
};

void PrintField(PrintColumns columns, std::string_view label, std::string_view code, std::string_view value, bool good);

// A field of a packed block as a value of its own, since a reference to it may be misaligned.
template <class T>
constexpr T Copy(T value) {
    return value;
}

inline bool HasBit(std::uint32_t word, int bit) {
    return (word >> bit & 1) != 0;
}

}  // namespace velmora::probe
