#include "platform/os/cp1251.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace velmora {
namespace {

constexpr char kUnknown = '?';

constexpr std::string_view kCapitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЂЃЉЊЌЋЏЎЈҐЄЇІЅ"_cp;
constexpr std::string_view kSmalls = "abcdefghijklmnopqrstuvwxyzабвгдеёжзийклмнопрстуфхцчшщъыьэюяђѓљњќћџўјґєїіѕ"_cp;
static_assert(kCapitals.size() == kSmalls.size());

class CaseTable {
public:
    constexpr CaseTable(std::string_view from, std::string_view to) {
        std::iota(table_.begin(), table_.end(), 0);
        for (std::size_t i = 0; i < from.size(); ++i) table_[static_cast<unsigned char>(from[i])] = to[i];
    }

    constexpr char operator()(char character) const { return table_[static_cast<unsigned char>(character)]; }

private:
    std::array<char, 256> table_{};
};

constexpr CaseTable kUpper{kSmalls, kCapitals};
constexpr CaseTable kLower{kCapitals, kSmalls};
constexpr auto kUpperAscii = [](char character) { return ToUpperAscii(character); };
constexpr auto kLowerAscii = [](char character) { return ToLowerAscii(character); };

template <typename Result = std::string>
Result Mapped(auto text, const auto& map) {
    Result result(text.size(), 0);
    std::ranges::transform(text, result.begin(), [&map](auto character) { return map(character); });
    return result;
}

bool EqualFolded(std::string_view left, std::string_view right, const auto& fold) {
    return std::ranges::equal(left, right, [&fold](char a, char b) { return fold(a) == fold(b); });
}

void AppendUtf8(std::string& utf8, char32_t code) {
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
        return;
    }
    if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | code >> 6);
    } else {
        utf8 += static_cast<char>(0xE0 | code >> 12);
        utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
}

}  // namespace

std::string ToUtf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char character : text) AppendUtf8(utf8, cp1251::ToUnicode(character));
    return utf8;
}

std::u16string ToUtf16(std::string_view text) {
    return Mapped<std::u16string>(text, [](char byte) { return static_cast<char16_t>(cp1251::ToUnicode(byte)); });
}

std::string FromUtf8(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    while (!utf8.empty()) text += cp1251::FromUnicode(cp1251::TakeUtf8(utf8)).value_or(kUnknown);
    return text;
}

std::string FromUtf16(std::u16string_view utf16) {
    return Mapped(utf16, [](char16_t code) { return cp1251::FromUnicode(code).value_or(kUnknown); });
}

char ToUpper(char character) {
    return kUpper(character);
}
char ToLower(char character) {
    return kLower(character);
}
std::string ToUpper(std::string_view text) {
    return Mapped(text, kUpper);
}
std::string ToLower(std::string_view text) {
    return Mapped(text, kLower);
}
bool EqualsNoCase(std::string_view left, std::string_view right) {
    return EqualFolded(left, right, kUpper);
}

std::string ToUpperAscii(std::string_view text) {
    return Mapped(text, kUpperAscii);
}
std::string ToLowerAscii(std::string_view text) {
    return Mapped(text, kLowerAscii);
}
bool EqualsNoCaseAscii(std::string_view left, std::string_view right) {
    return EqualFolded(left, right, kUpperAscii);
}

}  // namespace velmora
