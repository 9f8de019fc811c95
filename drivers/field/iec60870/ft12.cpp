#include "drivers/field/iec60870/ft12.h"

#include "core/text/printf.h"
#include "drivers/field/iec60870/asdu.h"

namespace velmora::iec60870 {
namespace {

constexpr std::uint8_t kFixedStart = 0x10;
constexpr std::uint8_t kVariableStart = 0x68;
constexpr std::uint8_t kEnd = 0x16;
constexpr std::size_t kTrailerSize = 2;
constexpr std::size_t kShortestBody = 2;

constexpr int kFunctionBits = 0x0F;
constexpr int kFcvOrDfc = 0x10;
constexpr int kFcbOrAcd = 0x20;
constexpr int kPrimary = 0x40;

constexpr std::size_t StartSize(bool variable) {
    return variable ? 4 : 1;
}

ByteView BodyOf(ByteView frame, bool variable) {
    return frame.first(frame.size() - kTrailerSize).subspan(StartSize(variable));
}

std::string CheckVariableStart(ByteReader& in, std::size_t bodySize) {
    const std::uint8_t length = in.U8();
    const std::uint8_t repeated = in.U8();
    const std::uint8_t start = in.U8();
    if (start != kVariableStart) return StrPrintf("LPCI START2 byte 0x%02X is not equal START1 byte 0x68", start);
    if (repeated != length) return StrPrintf("LPCI L2 byte 0x%02X is not equal L1 byte 0x%02x", repeated, length);
    if (length != bodySize) return StrPrintf("Invalid LPCI L1 byte %d, expected %d", length, bodySize);
    return {};
}

void Ft12WriteHeader(ByteWriter& out, const LinkFrame& frame, int addressSize) {
    if (frame.variable) {
        const auto length = static_cast<std::uint8_t>(1 + addressSize + frame.asdu.size());
        out.U8(kVariableStart).U8(length).U8(length).U8(kVariableStart);
    } else {
        out.U8(kFixedStart);
    }
    const int flags =
        (frame.primary ? kPrimary : 0) | (frame.fcbOrAcd ? kFcbOrAcd : 0) | (frame.fcvOrDfc ? kFcvOrDfc : 0);
    out.U8(static_cast<std::uint8_t>(frame.function | flags));
    IecWriteAddress(out, addressSize, frame.address);
}

void Ft12AppendChecksum(Bytes& frame, bool variable) {
    frame.push_back(std::byte{Ft12Checksum(ByteView{frame}.subspan(StartSize(variable)))});
}

}  // namespace

std::uint8_t Ft12Checksum(ByteView octets) {
    std::uint8_t sum = 0;
    for (const std::byte octet : octets) sum += std::to_integer<std::uint8_t>(octet);
    return sum;
}

std::string Ft12CheckFrame(ByteView frame, const FrameNoun& noun) {
    const std::uint8_t start = ByteReader{frame}.U8();
    if (start != kFixedStart && start != kVariableStart) {
        return StrPrintf("Invalid START1 byte (found 0x%02X, expected 0x10 or 0x68)", start);
    }
    if (frame.back() != std::byte{kEnd})
        return StrPrintf("Invalid END byte (found 0x%02X, expected 0x16)", frame.back());

    const bool variable = start == kVariableStart;
    if (frame.size() < StartSize(variable) + kShortestBody + kTrailerSize) {
        return StrPrintf("%s is too short (%s%d bytes)", noun.capital, noun.lengthPrefix, frame.size());
    }
    if (frame[frame.size() - kTrailerSize] != std::byte{Ft12Checksum(BodyOf(frame, variable))}) {
        return StrPrintf("Invalid %s LRC (read %d bytes)", noun.small, frame.size());
    }
    return {};
}

DecodedFrame Ft12DecodeFrame(ByteView frame, int addressSize) {
    ByteReader in{frame.first(frame.size() - kTrailerSize)};
    const std::size_t length = in.Remaining();
    const bool variable = in.U8() == kVariableStart;
    if (variable) {
        std::string fault = CheckVariableStart(in, BodyOf(frame, variable).size());
        if (!fault.empty()) return {.fault = std::move(fault)};
    }
    const int control = in.U8();
    const int address = IecReadAddress(in, addressSize);
    if (!in.Ok() || (!variable && !in.AtEnd())) {
        const std::size_t expected = StartSize(variable) + 1 + addressSize;
        return {.fault = StrPrintf("Invalid frame length %d, expected %d", length, expected)};
    }
    return {.frame = {.function = control & kFunctionBits,
                      .primary = (control & kPrimary) != 0,
                      .fcbOrAcd = (control & kFcbOrAcd) != 0,
                      .fcvOrDfc = (control & kFcvOrDfc) != 0,
                      .address = address,
                      .variable = variable,
                      .asdu = in.TakeRest()}};
}

Bytes Ft12EncodeFrame(const LinkFrame& frame, int addressSize) {
    Bytes encoded;
    ByteWriter out{encoded};
    Ft12WriteHeader(out, frame, addressSize);
    out.Append(frame.asdu);
    Ft12AppendChecksum(encoded, frame.variable);
    out.U8(kEnd);
    return encoded;
}

std::string FrameText(const LinkFrame& frame, std::string_view bit5, std::string_view bit4) {
    return StrPrintf("LPCI 0x%02X, func %d, prm %d, %s %d, %s %d, length %d, addr %d",
                     frame.variable ? kVariableStart : kFixedStart, frame.function, int{frame.primary}, bit5,
                     int{frame.fcbOrAcd}, bit4, int{frame.fcvOrDfc}, frame.asdu.size(), frame.address);
}

}  // namespace velmora::iec60870
