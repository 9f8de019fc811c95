#include "drivers/field/modbus/framing.h"

#include <optional>
#include <string_view>

#include "core/text/printf.h"

namespace velmora::modbus {
namespace {

constexpr std::size_t kCrcSize = 2;
constexpr std::size_t kLrcSize = 1;
constexpr std::uint8_t kAsciiStart = ':';
constexpr std::uint8_t kCarriageReturn = '\r';
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::size_t kAsciiDelimiters = 3;
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

constexpr auto kCrcTable = [] {
    constexpr std::uint16_t kPolynomial = 0xA001;
    std::array<std::uint16_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc >> 1 ^ (crc & 1 ? kPolynomial : 0));
        table[i] = crc;
    }
    return table;
}();

std::uint8_t Lrc(ByteView bytes) {
    unsigned sum = 0;
    for (const std::byte byte : bytes) sum += std::to_integer<unsigned>(byte);
    return static_cast<std::uint8_t>(-sum);
}

void WriteHex(ByteWriter& out, std::uint8_t value) {
    out.U8(static_cast<std::uint8_t>(kHexDigits[value >> 4]));
    out.U8(static_cast<std::uint8_t>(kHexDigits[value & 0x0F]));
}

std::optional<int> HexValue(std::byte character) {
    const auto digit = std::to_integer<int>(character);
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return std::nullopt;
}

// Strict, because the LRC would not notice a "0" damaged into something that merely counted as 0.
bool DecodeHexInPlace(std::span<std::byte> text) {
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const std::optional<int> high = HexValue(text[2 * i]);
        const std::optional<int> low = HexValue(text[2 * i + 1]);
        if (!high || !low) return false;
        text[i] = static_cast<std::byte>(*high << 4 | *low);
    }
    return true;
}

template <class... Args>
DecodedFrame Rejected(PrintfFormat<Args...> format, const Args&... args) {
    return {.fault = StrPrintf(format, args...)};
}

DecodedFrame DecodeRtu(ByteView frame) {
    // The CRC of a message followed by its own CRC is 0.
    if (frame.size() < kHeadSize + kCrcSize || Crc16(frame) != 0) return Rejected("CRC (read %d bytes)", frame.size());
    return {.message = frame.first(frame.size() - kCrcSize)};
}

DecodedFrame DecodeAscii(std::span<std::byte> frame) {
    // An index before the start wraps around, and so reads as 0 like one past the end.
    const auto at = [&](std::size_t i) { return i < frame.size() ? std::to_integer<int>(frame[i]) : 0; };
    if (at(0) != kAsciiStart) return Rejected("START (read \"%c\", required \":\")", at(0) != 0 ? at(0) : ' ');

    const int beforeLast = at(frame.size() - 2);
    const int last = at(frame.size() - 1);
    if (beforeLast != kCarriageReturn || last != kLineFeed) {
        return Rejected("END (read <%02X><%02X>, required <0D><0A>)", beforeLast, last);
    }

    const std::span<std::byte> text = frame.subspan(1, frame.size() - kAsciiDelimiters);
    const ByteView decoded = text.first((text.size() + 1) / 2);
    if (!DecodeHexInPlace(text) || decoded.size() < kHeadSize + kLrcSize || Lrc(decoded) != 0) {
        return Rejected("LRC (read %d bytes)", decoded.size() + kAsciiDelimiters);
    }
    return {.message = decoded.first(decoded.size() - kLrcSize)};
}

}  // namespace

std::uint16_t Crc16(ByteView bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::byte byte : bytes) crc = crc >> 8 ^ kCrcTable[(crc ^ std::to_integer<unsigned>(byte)) & 0xFF];
    return crc;
}

ByteView EncodeSerialFrame(ModbusLineType type, ByteView message, Bytes& frame) {
    frame.clear();
    ByteWriter out{frame};
    if (type == ModbusLineType::Ascii) {
        out.U8(kAsciiStart);
        for (const std::byte byte : message) WriteHex(out, std::to_integer<std::uint8_t>(byte));
        WriteHex(out, Lrc(message));
        out.U8(kCarriageReturn);
        out.U8(kLineFeed);
    } else {
        out.Append(message);
        out.U16Le(Crc16(message));
    }
    return frame;
}

DecodedFrame DecodeSerialFrame(ModbusLineType type, std::span<std::byte> frame) {
    return type == ModbusLineType::Ascii ? DecodeAscii(frame) : DecodeRtu(frame);
}

MbapHeader DecodeMbapHeader(ByteView bytes) {
    ByteReader in{bytes};
    return {.transaction = in.U16Be(), .protocol = in.U16Be(), .length = in.U16Be()};
}

ByteView EncodeTcpFrame(std::uint16_t transaction, ByteView message, Bytes& frame) {
    frame.clear();
    ByteWriter out{frame};
    out.U16Be(transaction);
    out.U16Be(0);
    out.U16Be(static_cast<std::uint16_t>(message.size()));
    out.Append(message);
    return frame;
}

}  // namespace velmora::modbus
