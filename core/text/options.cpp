#include "core/text/options.h"

#include "platform/os/process.h"

namespace velmora {
namespace {

constexpr char kTakesArgument = ':';

void NextWord(OptState& state) {
    state.letter = 0;
    ++state.index;
}

}  // namespace

std::vector<std::string> OptGetArgv(std::string_view commandLine) {
    return SplitCommandLine(commandLine);
}

std::vector<std::string> OptGetArgv(int argc, const char* const* argv) {
    if (!argv || argc < 0) return {};
    return {argv, argv + argc};
}

int OptGet(std::span<const std::string> words, std::string_view optionString, OptState& state) {
    state.option = 0;
    state.argument.clear();
    if (state.index >= words.size()) return kOptEnd;
    const std::string_view word = words[state.index];
    if (!word.starts_with('-') || state.letter + 1 >= word.size()) return kOptEnd;

    const char letter = word[++state.letter];
    const std::string_view restOfWord = word.substr(state.letter + 1);
    state.option = static_cast<unsigned char>(letter);

    const std::size_t declared = optionString.find(letter);
    if (letter == kTakesArgument || declared == std::string_view::npos) {
        NextWord(state);
        return kOptInvalid;
    }
    if (!optionString.substr(declared + 1).starts_with(kTakesArgument)) {
        if (restOfWord.empty()) NextWord(state);
        return state.option;
    }

    NextWord(state);
    if (restOfWord.empty() && state.index == words.size()) return kOptInvalid;
    state.argument = restOfWord.empty() ? std::string_view{words[state.index++]} : restOfWord;
    return state.option;
}

int OptGetStr(std::string_view commandLine, std::string_view optionString, OptState& state) {
    if (state.words.empty()) state.words = OptGetArgv(commandLine);
    return OptGet(state.words, optionString, state);
}

void OptFree(OptState& state) {
    state = {};
}

}  // namespace velmora
