// The serial part of a line's options, with which the options record of every serial driver begins.
// Tasks and probes fill it; a driver's CheckLineOptions completes it.
#pragma once

#include <cstdint>

namespace velmora {

struct SerialLineOptions {
    std::int32_t baudRate = 0;
    std::int8_t dataBits = 0;           // 5..8
    char parity = 0;                    // 'N', 'E', 'O', 'M' or 'S'
    std::int8_t stopBits = 0;           // 1 or 2
    std::int32_t firstByteTimeout = 0;  // ms to wait for an answer; negative: that many character times
    std::int32_t lastByteTimeout = 0;   // the silence that ends a frame, counted likewise
    std::int32_t retryCount = 0;        // transmissions of one request, the first included
    std::int32_t scanDelay = 0;         // ms between two passes over the line's devices

    friend bool operator==(const SerialLineOptions&, const SerialLineOptions&) = default;
};

template <class Number>
constexpr void DefaultUnlessPositive(Number& value, Number defaultValue) {
    if (value <= 0) value = defaultValue;
}

// Speed, character format and the two time-outs.
constexpr void FillPortDefaults(SerialLineOptions& options, const SerialLineOptions& defaults) {
    DefaultUnlessPositive(options.baudRate, defaults.baudRate);
    DefaultUnlessPositive(options.dataBits, defaults.dataBits);
    DefaultUnlessPositive(options.parity, defaults.parity);
    DefaultUnlessPositive(options.stopBits, defaults.stopBits);
    if (options.firstByteTimeout == 0) options.firstByteTimeout = defaults.firstByteTimeout;
    if (options.lastByteTimeout == 0) options.lastByteTimeout = defaults.lastByteTimeout;
}

// The retry count and the scan delay.
constexpr void FillPollDefaults(SerialLineOptions& options, const SerialLineOptions& defaults) {
    constexpr std::int32_t kShortestScanDelay = 10;
    DefaultUnlessPositive(options.retryCount, defaults.retryCount);
    if (options.scanDelay < kShortestScanDelay) options.scanDelay = defaults.scanDelay;
}

}  // namespace velmora
