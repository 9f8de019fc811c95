#include "core/text/ini.h"

#include <algorithm>
#include <limits>

#include "core/text/numbers.h"
#include "core/text/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kLineBreaks = "\r\n";
constexpr std::string_view kBlanksAndBreaks = " \t\r\n";
constexpr std::string_view kLineEnds{"\r\n\0", 3};
constexpr std::size_t kMaxSectionName = 255;
constexpr std::size_t kMaxKeyName = 127;
constexpr std::size_t kMaxNumberLength = 511;

std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of(kLineEnds));
}

// The next line that holds anything, without its leading blanks; empty at the end of the text.
std::string_view TakeLine(std::string_view& text) {
    text = StrSkipSeparator(text, kBlanksAndBreaks);
    const std::string_view line = FirstLine(text);
    text.remove_prefix(line.size());
    return line;
}

// What stands before `closer`; empty when the line has no such name.
std::string_view NameBefore(char closer, std::string_view line, std::size_t maxLength) {
    const std::size_t end = line.find(closer);
    if (end == std::string_view::npos) return {};
    const std::string_view name = StrTrim(line.substr(0, end));
    return name.size() <= maxLength ? name : std::string_view{};
}

bool IsWanted(std::string_view name, std::string_view wanted) {
    return !name.empty() && (wanted.empty() || EqualsNoCase(name, wanted));
}

std::optional<std::string_view> SectionBody(std::string_view text, std::string_view section) {
    return section.empty() ? text : IniFindSection(text, section);
}

std::string_view NumberText(std::string_view text, std::string_view section, std::string_view key) {
    return IniFindValue(text, section, key).value_or("").substr(0, kMaxNumberLength);
}

}  // namespace

std::optional<std::string_view> IniFindSection(std::string_view text, std::string_view name,
                                               std::string_view* foundName) {
    for (std::string_view line = TakeLine(text); !line.empty(); line = TakeLine(text)) {
        if (!line.starts_with('[')) continue;
        const std::string_view header = NameBefore(']', line.substr(1), kMaxSectionName);
        if (!IsWanted(header, name)) continue;
        if (foundName) *foundName = header;
        return StrSkipSeparator(text, kLineBreaks);
    }
    return std::nullopt;
}

std::optional<std::string_view> IniFindKey(std::string_view sectionBody, std::string_view key,
                                           std::string_view* foundKey) {
    std::string_view rest = sectionBody;
    for (std::string_view line = TakeLine(rest); !line.empty() && !line.starts_with('['); line = TakeLine(rest)) {
        if (line.starts_with(';') || line.starts_with('#')) continue;
        const std::string_view name = NameBefore('=', line, kMaxKeyName);
        if (!IsWanted(name, key)) continue;
        if (foundKey) *foundKey = name;
        return sectionBody.substr(line.data() - sectionBody.data() + line.find('=') + 1);
    }
    return std::nullopt;
}

std::string_view IniGetValue(std::string_view valueStart) {
    const std::string_view value = StrTrim(FirstLine(valueStart));
    const bool quoted = value.size() >= 2 && value.front() == value.back() && (value[0] == '"' || value[0] == '\'');
    return quoted ? value.substr(1, value.size() - 2) : value;
}

int IniEnumSections(std::string_view text, const IniSectionCallback& callback) {
    int visited = 0;
    std::string_view name;
    while (const std::optional<std::string_view> body = IniFindSection(text, {}, &name)) {
        ++visited;
        if (callback && !callback(name, *body)) break;
        text = *body;
    }
    return visited;
}

int IniEnumSectionKeys(std::string_view text, std::string_view section, const IniKeyCallback& callback) {
    int visited = 0;
    std::string_view key;
    std::string_view rest = SectionBody(text, section).value_or("");
    while (const std::optional<std::string_view> valueStart = IniFindKey(rest, {}, &key)) {
        ++visited;
        if (callback && !callback(key, IniGetValue(*valueStart))) break;
        rest = valueStart->substr(FirstLine(*valueStart).size());
    }
    return visited;
}

std::vector<std::string> IniReadSections(std::string_view text) {
    std::vector<std::string> names;
    IniEnumSections(text, [&](std::string_view name, std::string_view /*body*/) {
        names.emplace_back(name);
        return true;
    });
    return names;
}

std::vector<std::string> IniReadSectionKeys(std::string_view text, std::string_view section) {
    std::vector<std::string> keys;
    IniEnumSectionKeys(text, section, [&](std::string_view key, std::string_view /*value*/) {
        keys.emplace_back(key);
        return true;
    });
    return keys;
}

std::optional<std::string_view> IniFindValue(std::string_view text, std::string_view section, std::string_view key) {
    const std::optional<std::string_view> valueStart = IniFindKey(SectionBody(text, section).value_or(""), key);
    if (!valueStart) return std::nullopt;
    return IniGetValue(*valueStart);
}

std::string IniReadString(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    return std::string{IniFindValue(text, section, key).value_or(defaultValue)};
}

int IniReadChar(std::string_view text, std::string_view section, std::string_view key, int defaultChar) {
    const std::string_view value = IniFindValue(text, section, key).value_or("");
    return value.size() == 1 ? value.front() : defaultChar;
}

int IniReadInteger(std::string_view text, std::string_view section, std::string_view key, int defaultValue) {
    using Limits = std::numeric_limits<int>;
    const std::int64_t value = ParseCInteger(NumberText(text, section, key)).value_or(defaultValue);
    return static_cast<int>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

double IniReadFloat(std::string_view text, std::string_view section, std::string_view key, double defaultValue) {
    return ParseCFloat(NumberText(text, section, key)).value_or(defaultValue);
}

}  // namespace velmora
