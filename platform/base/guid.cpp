#include "platform/base/guid.h"

#include <sys/random.h>

#include <charconv>

#include "platform/base/exception.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr std::string_view kShape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
constexpr std::size_t kVersionByte = 6;
constexpr std::size_t kVariantByte = 8;

}  // namespace

TGUID CreateGUID() {
    TGUID guid;
    auto& bytes = guid.bytes;
    if (getrandom(bytes.data(), bytes.size(), 0) != std::ssize(bytes)) throw Exception{"Cannot create a GUID"};
    bytes[kVersionByte] = (bytes[kVersionByte] & 0x0F) | 0x40;  // RFC 4122, section 4.4
    bytes[kVariantByte] = (bytes[kVariantByte] & 0x3F) | 0x80;
    return guid;
}

std::string GUIDToString(const TGUID& guid) {
    std::string text{kShape};
    for (const std::uint8_t byte : guid.bytes) text.replace(text.find('x'), 2, IntToHex(byte, 2));
    return text;
}

std::optional<TGUID> TryStringToGUID(std::string_view text) {
    if (text.size() != kShape.size()) return std::nullopt;
    TGUID guid;
    std::size_t at = 0;
    for (std::uint8_t& byte : guid.bytes) {
        at = kShape.find('x', at);
        std::from_chars(text.data() + at, text.data() + at + 2, byte, 16);
        at += 2;
    }
    // Whatever was not a digit or the right punctuation shows as a difference here.
    if (!EqualsNoCaseAscii(GUIDToString(guid), text)) return std::nullopt;
    return guid;
}

TGUID StringToGUID(std::string_view text) {
    const auto guid = TryStringToGUID(text);
    if (!guid) throw EConvertError{"'" + std::string{text} + "' не является допустимым значением GUID"_cp};
    return *guid;
}

std::string CreateGUIDText() {
    return GUIDToString(CreateGUID());
}

std::string CreateGUIDIdent() {
    return ReplaceChars(CreateGUIDText(), "{-}", '_');
}

}  // namespace velmora
