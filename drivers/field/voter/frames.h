// The UCR-2's three-byte frames: the request with the collision count and the switch lock, the answer with master,
// errors and mode, both closed by a check byte. No I/O.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/os/bytes.h"

namespace velmora::voter {

inline constexpr std::size_t kFrameSize = 3;

std::uint8_t CheckByte(std::uint8_t first, std::uint8_t second);

std::array<std::byte, kFrameSize> BuildRequest(std::uint8_t collisions, bool switchLock);

struct VoterAnswer {
    std::uint8_t state = 0;  // with kVoterOnline
    std::uint8_t mode = 0;
};

// Nothing unless exactly three bytes came, the check byte matches and exactly one controller is master.
std::optional<VoterAnswer> ParseAnswer(ByteView bytes);

}  // namespace velmora::voter
