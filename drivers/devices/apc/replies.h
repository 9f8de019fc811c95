// The UPS's replies and status flags, on a serial line and from its SNMP agent. No I/O and no clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "drivers/devices/apc/apc.h"

namespace velmora::apc {

// The serial commands in polling order, with the value that each fills.
struct SerialCommand {
    char letter;
    UpsQuality quality;  // none for the first two
    float ApcLineData::*value = nullptr;
};

inline constexpr int kIdentify = 0;
inline constexpr int kCapabilities = 1;
inline constexpr int kStatus = 2;
inline constexpr int kSerialCommands = 11;
extern const SerialCommand kSerialTable[kSerialCommands];

enum class Reply { Good, Alert, Invalid };

// Parses the reply to command `index` into the record, which gains or loses the command's quality, and the mask of
// values that the UPS can tell.
Reply TakeSerialReply(int index, std::string_view reply, ApcLineData& data, FlagSet<UpsQuality>& supported);

// The status bits of the flag byte of "Q", and of the SNMP flag string.
FlagSet<UpsStatus> StatusOfFlags(unsigned flags);
FlagSet<UpsStatus> StatusOfFlagText(std::string_view text);

// The polled objects of the agent, and the control objects that ApcControl writes.
struct SnmpObject {
    std::string_view oid;
    std::uint8_t type;
    UpsQuality quality;
    float ApcLineData::*value = nullptr;  // none for the status
};

inline constexpr int kSnmpObjects = 9;
extern const SnmpObject kSnmpTable[kSnmpObjects];
extern const std::string_view kControlObjects[kApcCommandCount];

}  // namespace velmora::apc
