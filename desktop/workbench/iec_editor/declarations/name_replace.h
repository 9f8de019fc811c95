// The text work of Replace in the declaration lists: whether a name holds the searched text, and the name with every
// occurrence replaced, cut to the length that its kind of name allows. An empty search text matches nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

bool NameContains(std::string_view name, std::string_view part, bool matchCase);
std::string ReplaceInName(std::string_view name, std::string_view from, std::string_view to, bool matchCase,
                          std::size_t maxLength);

}  // namespace velmora
