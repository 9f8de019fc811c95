// What both SMS tasks make of a free text that an abonent sends: the value that a configured text gives, if any.
#pragma once

#include <optional>
#include <string_view>

namespace velmora::sms {

// Without `takesNumber` the message must equal the text, in any letter case, and gives 1. With it the message must
// contain the text, in any case, followed by a number that ends the message, a line or a word.
std::optional<double> MatchTextCommand(std::string_view message, std::string_view text, bool takesNumber);

}  // namespace velmora::sms
