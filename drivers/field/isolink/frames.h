// ISO 1745 basic-mode frames: read and write requests, and the checks of an answer. No I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/bytes.h"

namespace velmora::isolink {

inline constexpr char kStx = 0x02, kEtx = 0x03, kEot = 0x04, kEnq = 0x05, kAck = 0x06, kNak = 0x15;

// The register part of a frame: the two characters, or "!" and the six.
std::string RegisterPart(std::string_view name);
std::string ReadRequest(int station, std::string_view name);
std::string WriteRequest(int station, std::string_view name, std::string_view value);

enum class AnswerCheck { Nothing, Short, TooShort, BadStx, BadEtx, BadBcc, Valid };
AnswerCheck CheckAnswer(std::string_view answer);

// The value text of a data answer whose echo is `part`; nothing when the echo differs.
std::optional<std::string_view> ValueText(std::string_view answer, std::string_view part);

struct ParsedValue {
    double value = 0;
    bool whole = false;  // the whole text was a number
};
ParsedValue ParseValue(std::string_view text);

std::string ShowFrame(std::string_view frame);

}  // namespace velmora::isolink
