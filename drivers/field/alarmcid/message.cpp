#include "drivers/field/alarmcid/message.h"

#include <optional>

namespace velmora::alarmcid {
namespace {

constexpr char kStart = 'P';
constexpr std::size_t kDigits = 9;
constexpr std::size_t kChecksumAt = 1 + kDigits;
constexpr std::size_t kEndAt = kChecksumAt + 2;

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

}  // namespace

MessageCheck CheckMessage(ByteView bytes) {
    MessageCheck check;
    if (bytes.size() < kMessageLength) {
        check.verdict = bytes.empty() ? Verdict::Nothing : Verdict::TooShort;
        return check;
    }
    const std::string_view text = AsText(bytes);
    const std::size_t start = text.find(kStart);
    if (start == std::string_view::npos || start > text.size() - kMessageLength) {
        check.verdict = Verdict::NoStart;
        return check;
    }
    const std::string_view message = text.substr(start, kMessageLength);
    if (message.substr(kEndAt) != "\r\n") {
        check.verdict = Verdict::BadEnd;
        check.end[0] = static_cast<std::byte>(message[kEndAt]);
        check.end[1] = static_cast<std::byte>(message[kEndAt + 1]);
        return check;
    }
    unsigned sum = 0;
    for (const char c : message.substr(0, kChecksumAt)) sum ^= static_cast<unsigned char>(c);
    const std::optional<int> high = HexDigit(message[kChecksumAt]);
    const std::optional<int> low = HexDigit(message[kChecksumAt + 1]);
    if (!high || !low || static_cast<unsigned>(*high * 16 + *low) != sum) {
        check.verdict = Verdict::BadChecksum;
        return check;
    }
    std::int32_t number = 0;
    for (const char c : message.substr(1, kDigits)) {
        if (c < '0' || c > '9') {
            check.verdict = Verdict::BadFormat;
            return check;
        }
        number = number * 10 + (c - '0');
    }
    check.verdict = Verdict::Accepted;
    check.number = number;
    return check;
}

ContactIdEvent DecodeEvent(std::int32_t number) {
    return {.type = number / 100000000 % 10,
            .code = number / 100000 % 1000,
            .group = number / 1000 % 100,
            .zone = number % 1000};
}

}  // namespace velmora::alarmcid
