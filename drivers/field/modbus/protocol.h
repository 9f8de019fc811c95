// The vocabulary that the Modbus drivers share with their callers: line types, function and exception codes, ranges.
// A "message" is the unit address, the function code and the data, without any checksum or header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/os/bytes.h"

namespace velmora {

enum class ModbusLineType : std::int32_t { Rtu = 1, Tcp = 2, Ascii = 3 };

// A run of coils or registers. The slave driver reads only `start` and `count`.
struct ModbusRange {
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    std::int32_t period = 0;  // ms between polls; 0 polls once, and again only after the device fell silent

    [[nodiscard]] constexpr std::size_t End() const { return std::size_t{start} + count; }
};

using ModbusRanges = std::span<const ModbusRange>;

namespace modbus {

// Not a closed set: devices may serve tables under codes of their own.
enum Function : std::uint8_t {
    kReadCoils = 1,
    kReadDiscreteInputs = 2,
    kReadHoldingRegs = 3,
    kReadInputRegs = 4,
    kWriteSingleCoil = 5,
    kWriteSingleReg = 6,
    kReadExceptionStatus = 7,
    kDiagnostics = 8,
    kGetCommEventLog = 12,
    kWriteMultipleCoils = 15,
    kWriteMultipleRegs = 16,
    kReportServerId = 17,
    kReadFileRecord = 20,
    kWriteFileRecord = 21,
    kMaskWriteReg = 22,
    kReadWriteMultipleRegs = 23,
};

enum class Exception : std::uint8_t {
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    ServerDeviceFailure = 4,
    Acknowledge = 5,
    GatewayPathUnavailable = 0x0A,
    GatewayTargetSilent = 0x0B,
};

constexpr int kDefaultPort = 502;
constexpr int kMaxAddress = 255;
constexpr std::uint8_t kBroadcastUnit = 0;  // on serial lines only
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::uint16_t kCoilOn = 0xFF00;
constexpr std::uint16_t kCoilOff = 0;

constexpr std::size_t kHeadSize = 2;  // unit address and function code
constexpr std::size_t kExceptionSize = 3;
constexpr std::size_t kMaxMessageSize = 254;
constexpr std::size_t kMaxResponseSize = 516;  // what a device that ignores the limit can make a serial line deliver

constexpr int kCoilWidth = 1;
constexpr int kRegisterWidth = 16;
constexpr int kMaxReadBits = 2000;
constexpr int kMaxReadRegs = kMaxReadBits / kRegisterWidth;
constexpr int kMaxWriteCoils = 1968;
constexpr int kMaxWriteRegs = 123;
constexpr int kMaxReadWriteRegs = 121;  // written by function 23

constexpr bool IsKnown(ModbusLineType type) {
    return type == ModbusLineType::Rtu || type == ModbusLineType::Tcp || type == ModbusLineType::Ascii;
}

constexpr bool IsAddress(int address) {
    return address >= 0 && address <= kMaxAddress;
}

constexpr bool IsGatewayException(int code) {
    return code == static_cast<int>(Exception::GatewayPathUnavailable) ||
           code == static_cast<int>(Exception::GatewayTargetSilent);
}

// Bytes that `count` items of `width` bits take in a message.
constexpr std::size_t PackedSize(std::size_t count, int width) {
    return (count * static_cast<std::size_t>(width) + 7) / 8;
}

// Bits are packed eight to a byte, the first in the least significant place.
constexpr bool GetBit(ByteView bits, std::size_t index) {
    return (bits[index / 8] >> (index % 8) & std::byte{1}) != std::byte{0};
}

constexpr void SetBit(std::span<std::byte> bits, std::size_t index, bool value) {
    const std::byte bit = std::byte{1} << (index % 8);
    bits[index / 8] = value ? bits[index / 8] | bit : bits[index / 8] & ~bit;
}

// The first two bytes of a message; what a short message lacks reads as 0.
struct Head {
    std::uint8_t unit = 0;
    std::uint8_t function = 0;

    [[nodiscard]] constexpr bool IsException() const { return (function & kExceptionBit) != 0; }
};

constexpr Head HeadOf(ByteView message) {
    const auto at = [&](std::size_t i) { return i < message.size() ? message[i] : std::byte{0}; };
    return {.unit = std::to_integer<std::uint8_t>(at(0)), .function = std::to_integer<std::uint8_t>(at(1))};
}

// Writes the exception response to a request into `reply`, which has room for it, and returns its length.
constexpr std::size_t WriteException(std::span<std::byte> reply, Head request, Exception code) {
    reply[0] = std::byte{request.unit};
    reply[1] = std::byte{request.function} | std::byte{kExceptionBit};
    reply[2] = static_cast<std::byte>(code);
    return kExceptionSize;
}

}  // namespace modbus
}  // namespace velmora
