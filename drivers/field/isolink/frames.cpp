#include "drivers/field/isolink/frames.h"

#include <cstdlib>

#include "core/text/printf.h"

namespace velmora::isolink {
namespace {

char Bcc(std::string_view bytes) {
    char sum = 0;
    for (const char c : bytes) sum ^= c;
    return sum;
}

std::string Address(int station) {
    return StrPrintf("%02d", station);
}

}  // namespace

std::string RegisterPart(std::string_view name) {
    return name.size() == 6 ? "!" + std::string{name} : std::string{name};
}

std::string ReadRequest(int station, std::string_view name) {
    return kEot + Address(station) + RegisterPart(name) + kEnq;
}

std::string WriteRequest(int station, std::string_view name, std::string_view value) {
    const std::string body = RegisterPart(name) + std::string{value} + kEtx;
    return kEot + Address(station) + kStx + body + Bcc(body);
}

AnswerCheck CheckAnswer(std::string_view answer) {
    constexpr std::size_t kShortest = 5;
    if (answer.empty()) return AnswerCheck::Nothing;
    if (answer.size() == 1) return answer[0] == kAck || answer[0] == kNak ? AnswerCheck::Short : AnswerCheck::TooShort;
    if (answer.size() < kShortest) return AnswerCheck::TooShort;
    if (answer[0] != kStx) return AnswerCheck::BadStx;
    if (answer[answer.size() - 2] != kEtx) return AnswerCheck::BadEtx;
    // From after the first STX to the first ETX, which must be the one before the BCC.
    const std::size_t etx = answer.find(kEtx, 1);
    if (etx != answer.size() - 2 || Bcc(answer.substr(1, etx)) != answer.back()) return AnswerCheck::BadBcc;
    return AnswerCheck::Valid;
}

std::optional<std::string_view> ValueText(std::string_view answer, std::string_view part) {
    const std::string_view inside = answer.substr(1, answer.size() - 3);
    if (!inside.starts_with(part)) return std::nullopt;
    return inside.substr(part.size());
}

ParsedValue ParseValue(std::string_view text) {
    const std::string copy{text};
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    return {.value = end == copy.c_str() ? 0 : value, .whole = !copy.empty() && *end == '\0'};
}

std::string ShowFrame(std::string_view frame) {
    constexpr std::pair<char, std::string_view> kNames[] = {{kStx, "<STX>"}, {kEtx, "<ETX>"}, {kEot, "<EOT>"},
                                                            {kEnq, "<ENQ>"}, {kAck, "<ACK>"}, {kNak, "<NAK>"},
                                                            {0x01, "<SOH>"}, {'\r', "<0D>"},  {'\n', "<0A>"}};
    const bool checked = (frame.size() > 0 && frame[0] == kStx) || (frame.size() > 3 && frame[3] == kStx);
    std::string text;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (checked && i + 1 == frame.size()) {
            text += StrPrintf("<%02X>", static_cast<unsigned char>(frame[i]));
            break;
        }
        std::string_view shown;
        for (const auto& [c, name] : kNames) {
            if (frame[i] == c) shown = name;
        }
        text += shown.empty() ? std::string(1, frame[i]) : std::string{shown};
    }
    return text;
}

}  // namespace velmora::isolink
