#include "platform/os/percent_coding.h"

#include <charconv>
#include <optional>

namespace velmora {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr int kHexBase = 16;
constexpr std::size_t kCodeLength = 3;

std::optional<char> LeadingCode(std::string_view text) {
    if (text.size() < kCodeLength || text.front() != '%') return std::nullopt;
    const char* const end = text.data() + kCodeLength;
    unsigned char code = 0;
    if (std::from_chars(text.data() + 1, end, code, kHexBase).ptr != end) return std::nullopt;
    return static_cast<char>(code);
}

}  // namespace

std::string HexPair(unsigned char byte) {
    return {kHexDigits[byte / kHexBase], kHexDigits[byte % kHexBase]};
}

std::string PercentEncode(std::string_view text, std::string_view reserved) {
    std::string encoded;
    for (const char character : text) {
        const auto code = static_cast<unsigned char>(character);
        if (code < ' ' || character == '%' || reserved.find(character) != std::string_view::npos) {
            encoded += '%' + HexPair(code);
        } else {
            encoded += character;
        }
    }
    return encoded;
}

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    while (!text.empty()) {
        const std::optional<char> code = LeadingCode(text);
        decoded += code.value_or(text.front());
        text.remove_prefix(code ? kCodeLength : 1);
    }
    return decoded;
}

}  // namespace velmora
