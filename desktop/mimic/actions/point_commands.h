// The points that a scheme commands, read from its stored text without making the scheme: each item of an element's
// event, or of the scheme's global actions, that sends a value or a status straight to a point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct TSchemePointCommand {
    std::string sender;  // the element whose event sends, or the global action itself
    std::int32_t pointId = 0;
    std::int32_t field = 0;  // kFieldValue or kFieldStatus
};

// In the order of the text. A text that does not parse throws EParserError.
std::vector<TSchemePointCommand> SchemePointCommands(std::string_view text);

}  // namespace velmora
