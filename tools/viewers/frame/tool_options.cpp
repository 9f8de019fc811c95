#include "tools/viewers/frame/tool_options.h"

#include <charconv>
#include <utility>

#include "core/text/numbers.h"
#include "platform/os/cp1251.h"

namespace velmora {

std::string_view ProductVersion() {
    return VELMORA_VERSION;
}

std::optional<int> ParseDecimal(std::string_view text) {
    if (!text.starts_with('-')) return ParseNumber(text, 0);
    int number = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    return error == std::errc{} && end == text.end() ? std::optional{number} : std::nullopt;
}

std::optional<std::uint32_t> ParseWord(std::string_view text) {
    const std::optional<std::int64_t> number = ParseCInteger(text);
    if (!number || !std::in_range<std::uint32_t>(*number)) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

int ToolOptions::Next() {
    const int letter = OptGet(words_, help_.letters, state_);
    if (letter == kOptInvalid) RefuseOption();
    return letter == kOptEnd ? 0 : letter;
}

void ToolOptions::RefuseOption() const {
    if (state_.option != '?') Quit("Unknown option \"%c\".\n", state_.option);
    Print("%s\nVersion %s\n%s\n\n", help_.title, help_.version.empty() ? ProductVersion() : help_.version,
          "© Quendal"_cp);
    LogPrint(kLogStart, help_.usage);
    throw ToolExit{EXIT_SUCCESS};
}

std::string ToolOptions::Argument() const {
    return FromUtf8(state_.argument);
}

std::filesystem::path ToolOptions::File() const {
    if (state_.argument.empty()) RefuseArgument();
    return state_.argument;
}

int ToolOptions::Number(int least, int most) const {
    return Require(ParseNumber(state_.argument, least, most));
}

int ToolOptions::NameOrNumber(NameTable names, int most) const {
    const std::optional<std::uint32_t> named = FindCode(state_.argument, names);
    return named ? static_cast<int>(*named) : Number(0, most);
}

void ToolOptions::RefuseArgument() const {
    Quit("Invalid argument \"%s\" for option \"%c\".\n", Argument(), state_.option);
}

std::string_view ToolOptions::PeekWord() const {
    if (state_.letter != 0 || state_.index >= words_.size()) return {};
    return words_[state_.index];
}

std::vector<std::string> ToolOptions::Operands() const {
    std::vector<std::string> operands;
    for (std::size_t i = state_.index; i < words_.size(); ++i) operands.push_back(FromUtf8(words_[i]));
    return operands;
}

std::filesystem::path ToolOptions::FileOperand() const {
    return PeekWord();
}

}  // namespace velmora
