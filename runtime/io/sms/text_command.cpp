#include "runtime/io/sms/text_command.h"

#include <algorithm>
#include <string>

#include "core/text/numbers.h"
#include "platform/os/cp1251.h"

namespace velmora::sms {

std::optional<double> MatchTextCommand(std::string_view message, std::string_view text, bool takesNumber) {
    if (!takesNumber) return EqualsNoCase(message, text) ? std::optional{1.0} : std::nullopt;
    const std::size_t at = ToUpper(message).find(ToUpper(text));
    if (text.empty() || at == std::string::npos) return std::nullopt;
    std::string_view rest = message.substr(at + text.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    return ParseCFloat(rest.substr(0, std::min(rest.find_first_of("\r\n "), rest.size())));
}

}  // namespace velmora::sms
