#include "desktop/common/grid/edit_mask.h"

#include <algorithm>
#include <vector>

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

std::optional<std::string> MaskedInput(std::string_view mask, int position, char typed) {
    mask = mask.substr(0, mask.find(';'));
    if (mask.empty()) return std::string(1, typed);
    struct Place {
        char character;
        bool literal;
        CaseRule rule;
    };
    std::vector<Place> places;
    CaseRule rule = CaseRule::Keep;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char m = mask[i];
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
        bool literal = !FitsClass(m, typed).has_value();
        if (m == '\\' && i + 1 < mask.size()) {
            m = mask[++i];
            literal = true;
        } else if (m == '_') {
            m = ' ';
        }
        places.push_back({m, literal, rule});
    }
    // Literals under the caret are typed for the user up to the place that takes the character.
    std::string text;
    for (auto place = places.begin() + std::min<std::size_t>(std::max(position, 0), places.size());
         place != places.end(); ++place) {
        if (place->literal) {
            if (typed == place->character) return text + typed;
            text += place->character;
            continue;
        }
        if (!*FitsClass(place->character, typed)) return std::nullopt;
        if (place->rule == CaseRule::Upper) return text + ToUpper(typed);
        if (place->rule == CaseRule::Lower) return text + ToLower(typed);
        return text + typed;
    }
    return std::nullopt;
}

}  // namespace velmora
