// What the date-time, duration and number pictures share: quoted text, runs of a letter and padded numbers.
// Private to the formatters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/cp1251.h"

namespace velmora {

struct PictureToken {
    char letter = '\0';     // in lower case; '\0' for quoted text
    std::string_view text;  // the run or the character as written, or the text inside the quotes
};

// Removes the first token from a non-empty picture. A quote that is never closed swallows the rest.
inline PictureToken TakePictureToken(std::string_view& picture, std::string_view runLetters = {}) {
    const std::string_view whole = picture;
    const char first = whole.front();
    if (first == '"' || first == '\'') {
        const std::size_t closing = whole.find(first, 1);
        const bool closed = closing != std::string_view::npos;
        picture = closed ? whole.substr(closing + 1) : std::string_view{};
        return {.text = closed ? whole.substr(1, closing - 1) : std::string_view{}};
    }
    const char letter = ToLowerAscii(first);
    const bool formsRuns = runLetters.find(letter) != std::string_view::npos;
    const std::string_view text = whole.substr(0, formsRuns ? whole.find_first_not_of(first) : 1);
    picture.remove_prefix(text.size());
    return {.letter = letter, .text = text};
}

inline void AppendPadded(std::string& output, std::int64_t number, std::size_t width) {
    const std::string digits = std::to_string(number);
    output.append(width - std::min(width, digits.size()), '0');
    output += digits;
}

}  // namespace velmora
