#include "drivers/devices/dimetix/replies.h"

#include <array>
#include <charconv>

#include "drivers/common/request_outputs.h"

namespace velmora::dimetix {
namespace {

constexpr std::size_t kShortestReply = 5;
constexpr char kReplyMarker = 'g';
constexpr char kErrorMarker = '@';
constexpr char kErrorLetter = 'E';
constexpr char kReadLetter = 'q';
constexpr std::string_view kEnd = "\r\n";
constexpr int kTrackingStopped = 210;
constexpr int kTrackingRunning = 212;

constexpr std::array<std::string_view, 5> kLetters{"q", "o", "p", "f+0", "c"};

char AddressOf(int sensor) {
    return static_cast<char>('0' + sensor);
}

}  // namespace

Bytes CommandFrame(Command command, int sensor) {
    const std::string text = StrPrintf("s%c%s\r\n", AddressOf(sensor), kLetters[static_cast<int>(command)]);
    const ByteView bytes = AsBytes(text);
    return {bytes.begin(), bytes.end()};
}

ByteView CheckReply(std::span<std::byte> frame, const LineLog& log) {
    const std::string_view text = AsText(frame);
    if (text.size() < kShortestReply) {
        log.Rejected("Response is too short (%d bytes)", static_cast<int>(text.size()));
        return {};
    }
    if (text.front() != kReplyMarker) {
        log.Rejected("Invalid response marker (found \"%c\", expected \"g\")", text.front());
        return {};
    }
    if (!text.ends_with(kEnd)) {
        log.Rejected("Invalid response terminator (found <%.2X><%.2X>, expected <0D><0A>)",
                     static_cast<unsigned char>(text[text.size() - 2]), static_cast<unsigned char>(text.back()));
        return {};
    }
    return frame;
}

std::optional<int> LeadingNumber(std::string_view text) {
    const std::size_t start = text.starts_with('+') ? 1 : 0;
    int number = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + start, end, number);
    if (error != std::errc{} || (stop != end && *stop != '+')) return std::nullopt;
    return number;
}

int CommandResult(ByteView reply) {
    constexpr std::size_t kNumberAt = 4;  // after "g", the address, '@' and 'E'
    const std::string_view text = AsText(reply);
    if (text.size() <= 1) return kRequestFailed;
    if (text.size() < 3 || text[2] != kErrorMarker) return 0;
    if (text.size() < kNumberAt + kEnd.size()) return kRequestFailed;
    return LeadingNumber(text.substr(kNumberAt, text.size() - kNumberAt - kEnd.size())).value_or(kRequestFailed);
}

bool TakeReading(ByteView reply, int sensor, FlsDeviceData& data, const LineLog& log) {
    const std::string_view text = AsText(reply);
    const char address = AddressOf(sensor);
    if (!text.empty() && text[1] != address) {
        log.Rejected("Invalid response Device Address (received %c, expected %c)", text[1], address);
        return false;
    }
    if (text.empty()) return false;
    const std::string_view body = text.substr(3, text.size() - 3 - kEnd.size());
    if (text[2] == kErrorMarker) {
        log.Debug("Received Error, code %s", std::string{body});
        data.quality &= ~kFlsDistanceValid;
        const std::optional<int> code = body.starts_with(kErrorLetter) ? LeadingNumber(body.substr(1)) : std::nullopt;
        if (!code) {
            log.Rejected("Invalid error response format");
            data.quality &= ~kFlsErrorCodeValid;
            return true;
        }
        data.errorCode = *code;
        data.quality |= kFlsErrorCodeValid;
        if (*code == kTrackingStopped || *code == kTrackingRunning) {
            data.trackingMode = *code == kTrackingRunning ? 1 : 0;
            data.quality |= kFlsTrackingValid;
        }
        return true;
    }
    if (text[2] != kReadLetter) {
        log.Rejected("Invalid response Command (received \"%c\", expected \"%c\")", text[2], kReadLetter);
        return false;
    }
    log.Debug("Received response \"%c%c%c\", device %c, data %d bytes", text[0], text[1], text[2], address,
              static_cast<int>(text.size() - kShortestReply));
    const std::optional<int> distance = LeadingNumber(body);
    if (!distance) {
        log.Rejected("Invalid command \"sNq\" response format");
        data.quality &= ~kFlsDistanceValid;
        return true;
    }
    constexpr double kUnit = 0.1;
    data = {.quality = kFlsTrackingValid | kFlsDistanceValid | kFlsErrorCodeValid,
            .trackingMode = 1,
            .distance = static_cast<float>(*distance * kUnit),
            .errorCode = 0};
    return true;
}

}  // namespace velmora::dimetix
