// The scanner of single-letter options: "A:dg:" accepts -A and -g with an argument and -d without.
// The first word that is not an option ends the scan. Words keep their bytes: those of main() are UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/export.h"

namespace velmora {

inline constexpr int kOptEnd = -1;
inline constexpr int kOptInvalid = '?';  // an unknown letter, or a letter that lacks its argument

struct OptState {
    std::size_t letter = 0;            // position inside the current word; 0 between words
    std::size_t index = 1;             // the next word; after the scan, the first that is not an option
    int option = 0;                    // the letter just found, also for kOptInvalid
    std::string argument{};            // empty when the letter takes none
    std::vector<std::string> words{};  // of the command line that OptGetStr scans
};

// The words of a command line, the program's name first.
VELMORA_API std::vector<std::string> OptGetArgv(std::string_view commandLine);
VELMORA_API std::vector<std::string> OptGetArgv(int argc, const char* const* argv);

// The next letter, kOptInvalid or kOptEnd.
VELMORA_API int OptGet(std::span<const std::string> words, std::string_view optionString, OptState& state);
VELMORA_API int OptGetStr(std::string_view commandLine, std::string_view optionString, OptState& state);

// Makes the state ready for another scan.
VELMORA_API void OptFree(OptState& state);

}  // namespace velmora
