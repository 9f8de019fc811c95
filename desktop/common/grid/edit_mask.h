// What an edit mask lets one type at a place of the text: "!>LL 0000;1;_" style masks, where the part after the
// first ";" only says how the text is saved. One text character is one mask place; modifiers take no place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// What typing a character at that place puts into the text: the literals of the mask from there on up to the first
// place that takes the character, then the character, case-converted by the mask; or nothing when the mask refuses
// it. A literal typed as itself is just that literal. An empty mask takes everything.
std::optional<std::string> MaskedInput(std::string_view mask, int position, char typed);

}  // namespace velmora
