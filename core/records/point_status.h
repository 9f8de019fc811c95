// The status word of a point, and the groups of its bits that are treated alike.
// Record 0 of the point table is no point: its status word carries the state of the node.
#pragma once

#include <cstdint>

#include "core/records/flag_set.h"

namespace velmora {

enum class PointStatus : std::uint32_t {
    LL = 0x1,
    L = 0x2,
    H = 0x4,
    HH = 0x8,
    Gradient = 0x10,      // STAT_GR_ERROR
    ShortCircuit = 0x20,  // STAT_KZ: above the range
    SensorBreak = 0x40,   // STAT_OB: below the range
    IoError = 0x80,       // STAT_IO_ERROR
    NL = 0x100,
    NH = 0x200,
    HHH = 0x400,
    LLL = 0x800,
    ConfigError = 0x1000,  // STAT_CFG_ERROR
    IoDisabled = 0x2000,   // STAT_IO_DISABLED
    Init = 0x4000,
    NetError = 0x8000,    // STAT_NET_ERROR: no link to the owning node
    Masked = 0x10000,     // STAT_MASK: the status is frozen
    Invalid = 0x20000,    // STAT_FALSE
    Simulated = 0x40000,  // STAT_EMUL: input is ignored
    Test = 0x80000,       // STAT_TEST
    Write = 0x100000,     // STAT_WRITE: send the output even if it has not changed
    Archive = 0x200000,   // STAT_ARCHIVE
    Mono = 0x1000000,
    IntegerType = 0x8000000,  // the point is a DINT or an INT
    BoolType = 0x10000000,
    BoolValue = 0x20000000,    // only in packed link items
    Calibration = 0x80000000,  // STAT_CLB: calibration functions are bypassed
};
VELMORA_FLAGS(PointStatus);

using PointStatusWord = FlagSet<PointStatus>;

constexpr PointStatusWord kLimitBits = PointStatus::LLL | PointStatus::LL | PointStatus::L | PointStatus::NL |
                                       PointStatus::NH | PointStatus::H | PointStatus::HH | PointStatus::HHH;

// What an I/O task reports about a point.
constexpr PointStatusWord kIoFaults = PointStatus::IoError | PointStatus::ConfigError | PointStatus::IoDisabled;

// Everything that a good input value clears (0xF0F0).
constexpr PointStatusWord kInputFaults = kIoFaults | PointStatus::Gradient | PointStatus::ShortCircuit |
                                         PointStatus::SensorBreak | PointStatus::Init | PointStatus::NetError;

// What survives a restart (0x2D0000).
constexpr PointStatusWord kRetainedStatus =
    PointStatus::Masked | PointStatus::Simulated | PointStatus::Test | PointStatus::Archive;

// The modes that an operator sets through control commands; values that arrive from elsewhere leave them alone.
constexpr PointStatusWord kOperatorModes = kRetainedStatus | PointStatus::Calibration;

// SystemPointFlags: the status bits of point record 0.
constexpr PointStatus kSystemPointMaster{0x1};
constexpr PointStatus kSystemPointConfig{0x2};
constexpr PointStatus kSystemPointJump{0x4};

}  // namespace velmora
