// How a Modbus message travels: RTU and ASCII frames on serial lines, the MBAP header on TCP.
// Pure functions for both roles; a decoded message points into the caller's frame buffer.
#pragma once

#include <array>
#include <span>
#include <string>

#include "drivers/field/modbus/protocol.h"

namespace velmora::modbus {

constexpr std::size_t kMaxFrameSize = 518;
using FrameBuffer = std::array<std::byte, kMaxFrameSize>;

std::uint16_t Crc16(ByteView bytes);

// Both encoders replace the contents of `frame` and return them.
ByteView EncodeSerialFrame(ModbusLineType type, ByteView message, Bytes& frame);

struct DecodedFrame {
    ByteView message;   // at least kHeadSize bytes, or empty for a rejected frame
    std::string fault;  // why it was rejected, worded for the log
};

// An ASCII frame is decoded in place.
DecodedFrame DecodeSerialFrame(ModbusLineType type, std::span<std::byte> frame);

struct MbapHeader {
    static constexpr std::size_t kSize = 6;
    static constexpr std::size_t kMaxLength = 255;

    std::uint16_t transaction = 0;
    std::uint16_t protocol = 0;
    std::uint16_t length = 0;  // of the message that follows

    [[nodiscard]] bool IsModbus() const { return protocol == 0; }
    [[nodiscard]] bool HasValidLength() const { return length >= 1 && length <= kMaxLength; }
};

MbapHeader DecodeMbapHeader(ByteView bytes);
ByteView EncodeTcpFrame(std::uint16_t transaction, ByteView message, Bytes& frame);

}  // namespace velmora::modbus
