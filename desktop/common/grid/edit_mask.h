// What an edit mask lets one type at a place of the text: "!>LL 0000;1;_" style masks, where the part after the
// first ";" only says how the text is saved. One text character is one mask place; modifiers take no place.
#pragma once

#include <optional>
#include <string_view>

namespace velmora {

// The character to put at that place (case-converted by the mask), or nothing when the mask refuses it there.
// An empty mask takes everything.
std::optional<char> MaskedCharacter(std::string_view mask, int position, char typed);

}  // namespace velmora
