#include "platform/firebird/named_parameters.h"

#include <algorithm>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct Enclosure {
    std::string_view opener;
    std::string_view closer;
};

constexpr Enclosure kEnclosures[] = {{"'", "'"}, {"\"", "\""}, {"/*", "*/"}, {"--", "\n"}};

bool IsNameCharacter(char c) {
    const char upper = ToUpperAscii(c);
    return (upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The length of the string or comment that opens the text; 1 for any other character.
std::size_t TokenLength(std::string_view text) {
    for (const auto& [opener, closer] : kEnclosures) {
        if (!text.starts_with(opener)) continue;
        const std::size_t end = text.find(closer, opener.size());
        return end == std::string_view::npos ? text.size() : end + closer.size();
    }
    return 1;
}

std::string_view LeadingParameterName(std::string_view text) {
    if (!text.starts_with(':')) return {};
    text.remove_prefix(1);
    return {text.begin(), std::ranges::find_if_not(text, IsNameCharacter)};
}

}  // namespace

PositionalSql ReplaceNamedParameters(std::string_view sql) {
    PositionalSql result;
    while (!sql.empty()) {
        const std::string_view name = LeadingParameterName(sql);
        if (!name.empty() || sql.front() == '?') {
            result.text += '?';
            result.names.push_back(ToUpperAscii(name));
            sql.remove_prefix(1 + name.size());
        } else {
            const std::size_t length = TokenLength(sql);
            result.text += sql.substr(0, length);
            sql.remove_prefix(length);
        }
    }
    return result;
}

}  // namespace velmora
