#include "desktop/common/grid/edit_mask.h"

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

enum class CaseRule { Keep, Upper, Lower };

bool IsLetter(char c) {
    return ToUpper(c) != ToLower(c);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a character fits a mask character that stands for a class; nothing for a literal.
std::optional<bool> FitsClass(char maskCharacter, char c) {
    switch (maskCharacter) {
        case 'L':
        case 'l': return IsLetter(c);
        case 'A':
        case 'a': return IsLetter(c) || IsDigit(c);
        case 'C':
        case 'c': return true;
        case '0':
        case '9': return IsDigit(c);
        case '#': return IsDigit(c) || c == '+' || c == '-';
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<char> MaskedCharacter(std::string_view mask, int position, char typed) {
    mask = mask.substr(0, mask.find(';'));
    if (mask.empty()) return typed;
    CaseRule rule = CaseRule::Keep;
    int place = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char m = mask[i];
        bool literal = false;
        if (m == '!') continue;
        if (m == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
            rule = CaseRule::Keep;
            ++i;
            continue;
        }
        if (m == '>' || m == '<') {
            rule = m == '>' ? CaseRule::Upper : CaseRule::Lower;
            continue;
        }
        if (m == '\\' && i + 1 < mask.size()) {
            m = mask[++i];
            literal = true;
        }
        if (place++ != position) continue;
        const std::optional<bool> fits = literal ? std::nullopt : FitsClass(m, typed);
        if (!fits) return typed == (m == '_' && !literal ? ' ' : m) ? std::optional{typed} : std::nullopt;
        if (!*fits) return std::nullopt;
        if (rule == CaseRule::Upper) return ToUpper(typed);
        if (rule == CaseRule::Lower) return ToLower(typed);
        return typed;
    }
    return std::nullopt;
}

}  // namespace velmora
