// The SuperFlo 21B driver: polls flow computers over serial lines for their system time and, per run, flow data, gas,
// orifice and run options and the records of the previous hour and day, each kept as it came. Any thread may call.
// A failure gives -1 and sets the thread's error code: EINVAL unless said otherwise, EEXIST with the existing index for
// a line or device that is there already, ENOMEM when the table is full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

// The block: each record's data bytes as the reply gave them, and after them a 16-bit flag, 1 while they are those
// of the last good reply. Run n counts from 1.
inline constexpr std::size_t kSuperflo21DataSize = 1130;
inline constexpr int kSuperflo21Runs = 4;

struct Superflo21Layout {
    int dataAt;
    int size;
    int flagAt;
};

constexpr Superflo21Layout kSuperflo21SystemTime{0, 24, 24};
constexpr Superflo21Layout Superflo21FlowData(int run) {
    return {82 * run - 56, 80, 82 * run + 24};
}
constexpr Superflo21Layout Superflo21GasOptions(int run) {
    return {28 * run + 326, 26, 28 * run + 352};
}
constexpr Superflo21Layout Superflo21OrificeOptions(int run) {
    return {40 * run + 426, 38, 40 * run + 464};
}
constexpr Superflo21Layout Superflo21RunOptions(int run) {
    return {42 * run + 584, 40, 42 * run + 624};
}
constexpr Superflo21Layout Superflo21PrevHour(int run) {
    return {42 * run + 752, 40, 42 * run + 792};
}
constexpr Superflo21Layout Superflo21PrevDay(int run) {
    return {42 * run + 920, 40, 42 * run + 960};
}

// Line type 1, serial.
VELMORA_API int Superflo21CreateLine(int owner, int type, std::string_view name, const SerialLineOptions& options);
VELMORA_API int Superflo21DeleteLine(int line);
VELMORA_API int Superflo21SetLineOptions(int line, const SerialLineOptions& options);
VELMORA_API int Superflo21CheckLineOptions(std::string_view reserved, SerialLineOptions& options);
// 1 while the line's thread runs with its port open, else 0.
VELMORA_API int Superflo21GetLineState(int line);

// Bus address 0 to 254. The data mask has a bit a kind of record (bit 0, the system time, always set), the run mask
// a bit a run. Returns the device's index.
VELMORA_API int Superflo21CreateDevice(int line, int address, std::uint32_t dataMask, std::uint32_t runMask);
VELMORA_API int Superflo21DeleteDevice(int line, int device);
VELMORA_API int Superflo21SetDeviceMask(int line, int device, std::uint32_t dataMask, std::uint32_t runMask);
// Copies at most the block's size; returns the count while the device answers, and 0 while it is offline.
VELMORA_API int Superflo21GetDeviceData(int line, int device, std::span<std::byte> buffer);

VELMORA_DECLARE_LOG_EXPORTS(Superflo21);

}  // namespace velmora
