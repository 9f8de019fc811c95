// FT3 frames: two start octets, then length, control, address and data in blocks of 16 octets, each with its CRC.
// No I/O and no state.
#pragma once

#include <optional>
#include <string>

#include "platform/os/bytes.h"

namespace velmora::ft3 {

inline constexpr std::size_t kPacketSize = 252;
inline constexpr int kBroadcast = 255;

// Of the control octet.
inline constexpr int kFunctionBits = 0x0F;
inline constexpr int kFcbOrMore = 0x20;  // the frame count bit of a request; in a reply, more packets follow
inline constexpr int kFromMaster = 0x40;

struct Head {
    int length = 0;
    int control = 0;
    int address = 0;
};

// CRC-16/EN-13757.
std::uint16_t Crc(ByteView block);

// From the first pair of start octets on; empty when there is none.
ByteView FindFrame(ByteView received);

// Of a frame that has not been checked yet; none when it is too short to have one.
std::optional<Head> PeekHead(ByteView frame);

struct DecodedData {
    Bytes data{};
    std::string fault{};  // of the size or a CRC
};

DecodedData DecodeFrame(ByteView frame);
Bytes EncodeFrame(int control, int address, ByteView data);

}  // namespace velmora::ft3
