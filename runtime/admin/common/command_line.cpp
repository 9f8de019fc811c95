#include "runtime/admin/common/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "core/text/numbers.h"
#include "core/text/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {

std::vector<std::string> ProgramWords(int argc, const char* const* argv) {
    std::vector<std::string> words = OptGetArgv(argc, argv);
    std::ranges::transform(words, words.begin(), FromUtf8);
    return words;
}

OptionsResult ScanOptions(std::span<const std::string> words, std::string_view optionString, const OptionHandler& take,
                          std::span<const std::string>* rest) {
    OptState state;
    for (int letter = 0; (letter = OptGet(words, optionString, state)) != kOptEnd;) {
        const OptionsResult result = take(letter, state);
        if (result != OptionsResult::Proceed) return result;
    }
    if (rest) *rest = words.subspan(std::min(state.index, words.size()));
    return OptionsResult::Proceed;
}

std::optional<int> ParseNumber(std::string_view text, int least, int most) {
    const std::optional<std::uint64_t> number = ParseCUnsigned(text);
    if (!number || std::cmp_less(*number, least) || std::cmp_greater(*number, most)) return std::nullopt;
    return static_cast<int>(*number);
}

int LeadingNumber(std::string_view text) {
    text = StrTrim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

OptionsResult TakeNumber(const OptState& state, int& number, int least, int most, int level) {
    const std::optional<int> parsed = ParseNumber(state.argument, least, most);
    if (!parsed) {
        LogPrintf(level, "Invalid argument \"%s\" for option \"%c\".\n", state.argument, state.option);
        return OptionsResult::Refused;
    }
    number = *parsed;
    return OptionsResult::Proceed;
}

OptionsResult TakeOtherOption(const OptState& state, std::string_view usage, int usageLevel, int errorLevel) {
    if (state.option == '?') {
        LogPrint(usageLevel, usage);
        return OptionsResult::UsageShown;
    }
    LogPrintf(errorLevel, "Unknown option \"%c\".\n", state.option);
    return OptionsResult::Refused;
}

LogTextCallback StandardErrorReport(std::string title, int lastLevel) {
    return [title = std::move(title), lastLevel](int level, std::string_view text) {
        if (level < kLogUsage || level > lastLevel) return 0;
        const std::string report = level == kLogUsage ? std::string{text} : StrPrintf("%s: %s", title, text);
        return std::fputs(ToUtf8(report).c_str(), stderr);
    };
}

}  // namespace velmora
