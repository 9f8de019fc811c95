#include "drivers/field/frameslave/framing.h"

#include "core/text/printf.h"
#include "platform/os/cp1251.h"

namespace velmora::ft3 {
namespace {

constexpr std::array kStart{std::byte{0x05}, std::byte{0x64}};
constexpr std::size_t kBlockSize = 16;
constexpr std::size_t kCrcSize = 2;
constexpr std::size_t kHeadSize = 3;  // the length counts all of it but itself

constexpr std::size_t FrameSize(std::size_t length) {
    return kStart.size() + length + 1 + kCrcSize * (length / kBlockSize + 1);
}

}  // namespace

std::uint16_t Crc(ByteView block) {
    constexpr std::uint16_t kPolynomial = 0x3D65;
    constexpr std::uint16_t kTopBit = 0x8000;
    constexpr int kBitsPerOctet = 8;
    std::uint16_t crc = 0;
    for (const std::byte octet : block) {
        crc ^= static_cast<std::uint16_t>(std::to_integer<int>(octet) << kBitsPerOctet);
        for (int bit = 0; bit < kBitsPerOctet; ++bit) {
            crc = static_cast<std::uint16_t>(crc << 1 ^ ((crc & kTopBit) != 0 ? kPolynomial : 0));
        }
    }
    return static_cast<std::uint16_t>(~crc);
}

ByteView FindFrame(ByteView received) {
    return {std::ranges::search(received, kStart).begin(), received.end()};
}

std::optional<Head> PeekHead(ByteView frame) {
    ByteReader in{frame};
    in.Skip(kStart.size());
    const Head head{.length = in.U8(), .control = in.U8(), .address = in.U8()};
    return in.Ok() ? std::optional{head} : std::nullopt;
}

DecodedData DecodeFrame(ByteView frame) {
    const std::size_t length = PeekHead(frame).value_or(Head{}).length;
    const std::size_t required = FrameSize(std::max(length, kHeadSize - 1));
    if (frame.size() != required || length < kHeadSize - 1) {
        return {.fault = StrPrintf("Size error, received %d, required %d", frame.size(), required)};
    }
    Bytes joined;
    ByteReader in{frame.subspan(kStart.size())};
    for (int number = 0; !in.AtEnd(); ++number) {
        const ByteView block = in.Take(std::min(kBlockSize, in.Remaining() - kCrcSize));
        if (const std::uint16_t sent = in.U16Le(); sent != Crc(block)) {
            return {.fault = StrPrintf("CRC error. %s size %d, data block no %d len %d, real %04X calc %04X",
                                       "Мessage"_cp, frame.size(), number, block.size(), sent, Crc(block))};
        }
        ByteWriter{joined}.Append(block);
    }
    return {.data = {joined.begin() + kHeadSize, joined.end()}};
}

Bytes EncodeFrame(int control, int address, ByteView data) {
    Bytes joined;
    ByteWriter{joined}
        .U8(static_cast<std::uint8_t>(kHeadSize - 1 + data.size()))
        .U8(static_cast<std::uint8_t>(control))
        .U8(static_cast<std::uint8_t>(address))
        .Append(data);

    Bytes frame{kStart.begin(), kStart.end()};
    for (ByteReader in{joined}; !in.AtEnd();) {
        const ByteView block = in.Take(std::min(kBlockSize, in.Remaining()));
        ByteWriter{frame}.Append(block).U16Le(Crc(block));
    }
    return frame;
}

}  // namespace velmora::ft3
