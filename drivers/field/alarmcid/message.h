// The receiver's message "P", nine digits, two hexadecimal digits of checksum and CR LF, and the acknowledgement.
// No I/O: the line hands over what one read gave.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/os/bytes.h"

namespace velmora::alarmcid {

inline constexpr std::size_t kMessageLength = 14;
inline constexpr std::string_view kAcknowledgement = "PA\r\n";

enum class Verdict { Nothing, TooShort, NoStart, BadEnd, BadChecksum, BadFormat, Accepted };

struct MessageCheck {
    Verdict verdict = Verdict::Nothing;
    std::int32_t number = 0;  // when accepted
    std::byte end[2] = {};    // what stood where CR LF belongs
};

// Looks at the first message that fits in the bytes; any later one is not examined.
MessageCheck CheckMessage(ByteView bytes);

struct ContactIdEvent {
    std::int32_t type = 0;
    std::int32_t code = 0;
    std::int32_t group = 0;
    std::int32_t zone = 0;
};

ContactIdEvent DecodeEvent(std::int32_t number);

// The message type of a test report, which keeps a line online without being an event.
inline constexpr std::int32_t kTestMessage = 1;

}  // namespace velmora::alarmcid
