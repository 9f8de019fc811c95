// The CE303 driver: polls electricity meters of the CE300 family over serial lines with their text protocol (sign-on,
// programming mode, password, one read a parameter, break) into one data block a meter. Any thread may call. A failure
// gives -1 and sets the thread's error code: EINVAL unless said otherwise, EEXIST with the existing index for a line
// or meter that is there already, ENOMEM when the table is full.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

inline constexpr std::size_t kEnergometerDataSize = 1232;
inline constexpr int kEnergometerMaskWords = 3;

// The block that EnergometerGetDeviceData copies: the validity words, the host's UTC time at which the meter's time
// came, and the parameters at the offsets of kEnergometerParameters, little-endian.
#pragma pack(push, 1)
struct EnergometerDeviceData {
    std::uint32_t valid[kEnergometerMaskWords];
    double timeReadAt;  // days since 1899-12-30
    std::byte fields[kEnergometerDataSize - 20];
};
#pragma pack(pop)
static_assert(sizeof(EnergometerDeviceData) == kEnergometerDataSize);

enum class EnergometerValue : std::uint8_t {
    Integer,
    Real,  // stored single precision
    Time,  // hh:mm:ss, stored as the integer hhmmss
    Date,  // weekday.dd.mm.yy, stored as the integer ddmmyy
};

// One parameter that a meter is asked for, in the order of the poll.
struct EnergometerParameter {
    std::string_view label;    // as the dump shows it
    std::string_view command;  // as the read command names it
    int offset;
    int count;
    EnergometerValue value;
    int word;
    std::uint32_t bit;
    bool previousMonth = false;  // asked with the month before the meter's date
    bool previousDay = false;    // asked with the day before it
};

VELMORA_API extern const std::array<EnergometerParameter, 76> kEnergometerParameters;

// The offsets of the fields the task reads by name.
inline constexpr int kEnergometerTimeOffset = 20;
inline constexpr int kEnergometerDateOffset = 24;
inline constexpr std::uint32_t kEnergometerTimeBit = 0x1;
inline constexpr std::uint32_t kEnergometerDateBit = 0x2;

// The values of `parameter` in a block as the dumps show them: "%d" or "%g" each, joined by "/".
VELMORA_API std::string EnergometerValuesText(std::span<const std::byte> block, const EnergometerParameter& parameter);

// The bytes of a block check character: the sum of everything after the first SOH or STX.
std::uint8_t EnergometerBcc(std::span<const std::byte> bytes);

// Line type 1, serial.
VELMORA_API int EnergometerCreateLine(int owner, int type, std::string_view name, const SerialLineOptions& options);
VELMORA_API int EnergometerDeleteLine(int line);
VELMORA_API int EnergometerSetLineOptions(int line, const SerialLineOptions& options);
VELMORA_API int EnergometerCheckLineOptions(std::string_view reserved, SerialLineOptions& options);
// 1 while the line's thread runs with its port open, else 0.
VELMORA_API int EnergometerGetLineState(int line);

// `tag` is kept with the meter; the password has at most 15 characters; `masks` points to three words. Returns the
// meter's index.
VELMORA_API int EnergometerCreateDevice(int line, std::uint16_t tag, int address, const char* password,
                                        const std::uint32_t* masks);
VELMORA_API int EnergometerDeleteDevice(int line, int device);
// Copies the three words; 0.
VELMORA_API int EnergometerSetDeviceParamMask(int line, int device, const std::uint32_t* masks);
// Copies at most the block's size and returns the count.
VELMORA_API int EnergometerGetDeviceData(int line, int device, std::span<std::byte> buffer);

// EnergometerSetLogLevel, EnergometerGetLogLevel, EnergometerSetLogProc and EnergometerSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Energometer);

}  // namespace velmora
