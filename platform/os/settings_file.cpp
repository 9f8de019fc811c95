#include "platform/os/settings_file.h"

#include <algorithm>
#include <charconv>

#include "platform/os/cp1251.h"
#include "platform/os/percent_coding.h"

namespace velmora {
namespace {

using Binary = std::vector<std::byte>;

constexpr std::string_view kTextTag = "text:";
constexpr std::string_view kIntegerTag = "int:";
constexpr std::string_view kBinaryTag = "hex:";
constexpr std::string_view kReservedInNames = "=[";
constexpr int kDecimalBase = 10;
constexpr int kHexBase = 16;

std::string_view TakeUntil(std::string_view& text, char separator) {
    const std::string_view head = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(head.size() + 1, text.size()));
    return head;
}

template <typename Integer>
std::optional<Integer> ParseWhole(std::string_view text, int base) {
    const char* const end = text.data() + text.size();
    Integer number = 0;
    const std::from_chars_result result = std::from_chars(text.data(), end, number, base);
    return result.ec == std::errc{} && result.ptr == end ? std::optional{number} : std::nullopt;
}

std::optional<Binary> ParseBinary(std::string_view text) {
    Binary bytes;
    while (!text.empty()) {
        const std::optional<std::uint8_t> byte = ParseWhole<std::uint8_t>(TakeUntil(text, ' '), kHexBase);
        if (!byte) return std::nullopt;
        bytes.push_back(std::byte{*byte});
    }
    return bytes;
}

std::optional<SettingsValue> ParseValue(std::string_view text) {
    if (text.starts_with(kTextTag)) return PercentDecode(text.substr(kTextTag.size()));
    if (text.starts_with(kIntegerTag)) return ParseWhole<std::int32_t>(text.substr(kIntegerTag.size()), kDecimalBase);
    if (text.starts_with(kBinaryTag)) return ParseBinary(text.substr(kBinaryTag.size()));
    return std::nullopt;
}

struct ValueFormatter {
    std::string operator()(const std::string& text) const { return std::string{kTextTag} + PercentEncode(text, ""); }
    std::string operator()(std::int32_t number) const { return std::string{kIntegerTag} + std::to_string(number); }

    std::string operator()(const Binary& bytes) const {
        std::string digits;
        for (const std::byte byte : bytes) {
            if (!digits.empty()) digits += ' ';
            digits += HexPair(static_cast<unsigned char>(byte));
        }
        return std::string{kBinaryTag} + digits;
    }
};

}  // namespace

bool SettingsNameOrder::operator()(const std::string& left, const std::string& right) const {
    const auto fold = [](char character) { return static_cast<unsigned char>(ToUpper(character)); };
    return std::ranges::lexicographical_compare(left, right, {}, fold, fold);
}

std::string NormalSettingsPath(std::string_view path) {
    std::string normal;
    while (!path.empty()) {
        const std::string_view level = TakeUntil(path, kSettingsSeparator);
        if (!level.empty() && !normal.empty()) normal += kSettingsSeparator;
        normal += level;
    }
    return normal;
}

SettingsValues& AddSettingsKey(SettingsTree& tree, const std::string& normalPath) {
    for (std::size_t end = 0; end < normalPath.size(); ++end) {
        if (normalPath[end] == kSettingsSeparator) tree.try_emplace(normalPath.substr(0, end));
    }
    return tree[normalPath];
}

SettingsTree ParseSettings(std::string_view text) {
    const std::string converted = FromUtf8(text);
    SettingsTree tree;
    SettingsValues* values = nullptr;
    for (std::string_view rest = converted; !rest.empty();) {
        std::string_view line = TakeUntil(rest, '\n');
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with('[') && line.ends_with(']')) {
            values = &AddSettingsKey(tree, NormalSettingsPath(PercentDecode(line.substr(1, line.size() - 2))));
        } else if (values != nullptr) {
            const std::string name = PercentDecode(TakeUntil(line, '='));
            if (std::optional<SettingsValue> value = ParseValue(line)) (*values)[name] = std::move(*value);
        }
    }
    return tree;
}

std::string FormatSettings(const SettingsTree& tree) {
    std::string text;
    for (const auto& [path, values] : tree) {
        text += '[' + PercentEncode(path, "") + "]\n";
        for (const auto& [name, value] : values) {
            text += PercentEncode(name, kReservedInNames) + '=' + std::visit(ValueFormatter{}, value) + '\n';
        }
    }
    return ToUtf8(text);
}

}  // namespace velmora
