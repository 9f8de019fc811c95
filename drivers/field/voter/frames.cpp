#include "drivers/field/voter/frames.h"

#include "drivers/field/voter/voter.h"

namespace velmora::voter {
namespace {

constexpr std::uint8_t kHighBit = 0x80;
constexpr std::uint8_t kPolynomial = 0xE5;
constexpr std::uint8_t kPlainRequest = 1;
constexpr std::uint8_t kLockedRequest = 3;

// Bits of answer byte 0.
constexpr std::uint8_t kAnswerMasterA = 0x01;
constexpr std::uint8_t kAnswerMasterB = 0x04;
constexpr std::uint8_t kAnswerErrorA = 0x08;
constexpr std::uint8_t kAnswerErrorB = 0x20;
constexpr std::uint8_t kModeBits = 0x07;

}  // namespace

std::uint8_t CheckByte(std::uint8_t first, std::uint8_t second) {
    std::uint8_t c = 0;
    std::uint8_t parity = 0;
    for (std::uint8_t b : {first, second}) {
        c ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            if (c & kHighBit) c ^= kPolynomial;
            if (b & kHighBit) parity ^= 1;
            c = static_cast<std::uint8_t>(c << 1);
            b = static_cast<std::uint8_t>(b << 1);
        }
    }
    std::uint8_t a = c;
    for (int bit = 0; bit < 7; ++bit) {
        if (a & kHighBit) parity ^= 1;
        a = static_cast<std::uint8_t>(a << 1);
    }
    return static_cast<std::uint8_t>(~(c | parity));
}

std::array<std::byte, kFrameSize> BuildRequest(std::uint8_t collisions, bool switchLock) {
    const std::uint8_t kind = switchLock ? kLockedRequest : kPlainRequest;
    return {std::byte{collisions}, std::byte{kind}, std::byte{CheckByte(collisions, kind)}};
}

std::optional<VoterAnswer> ParseAnswer(ByteView bytes) {
    if (bytes.size() != kFrameSize) return std::nullopt;
    const auto state = std::to_integer<std::uint8_t>(bytes[0]);
    const auto mode = std::to_integer<std::uint8_t>(bytes[1]);
    if (std::to_integer<std::uint8_t>(bytes[2]) != CheckByte(state, mode)) return std::nullopt;
    const bool a = state & kAnswerMasterA;
    const bool b = state & kAnswerMasterB;
    if (a == b) return std::nullopt;
    VoterAnswer answer;
    answer.state = kVoterOnline | (a ? kVoterMasterA : 0) | (b ? kVoterMasterB : 0) |
                   (state & kAnswerErrorA ? kVoterErrorA : 0) | (state & kAnswerErrorB ? kVoterErrorB : 0);
    answer.mode = mode & kModeBits;
    return answer;
}

}  // namespace velmora::voter
