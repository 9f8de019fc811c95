// What the programs that start, stop and set up a node share in reading their options and reporting to their user.
// Words are CP1251 from ProgramWords on.
#pragma once

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/log/log.h"
#include "core/text/options.h"
#include "core/time/date_time.h"

namespace velmora {

constexpr std::string_view kProductName = "Velmora-4";

constexpr int kMaxOptionNumber = std::numeric_limits<int>::max();
constexpr int kMaxOptionSeconds = kMaxOptionNumber / kMsPerSecond;

enum class OptionsResult { Proceed, UsageShown, Refused };

// The program's name first.
std::vector<std::string> ProgramWords(int argc, const char* const* argv);

// Hands each option letter, or kOptInvalid, to `take` for as long as that lets it proceed.
// `rest` receives the words after the options.
using OptionHandler = std::function<OptionsResult(int letter, const OptState& state)>;
OptionsResult ScanOptions(std::span<const std::string> words, std::string_view optionString, const OptionHandler& take,
                          std::span<const std::string>* rest = nullptr);

// For a program that its options have ended.
inline int ExitCodeOf(OptionsResult result) {
    return result == OptionsResult::Refused ? EXIT_FAILURE : EXIT_SUCCESS;
}

// A whole decimal number within the bounds.
std::optional<int> ParseNumber(std::string_view text, int least, int most = kMaxOptionNumber);

// The number that the text begins with, or 0.
int LeadingNumber(std::string_view text);

// Stores the argument of the option just scanned, or reports it as invalid.
OptionsResult TakeNumber(const OptState& state, int& number, int least, int most = kMaxOptionNumber,
                         int level = kLogFatal);

// For a letter that the program has no use for: "-?" shows the usage, any other is reported as unknown.
OptionsResult TakeOtherOption(const OptState& state, std::string_view usage, int usageLevel = kLogUsage,
                              int errorLevel = kLogFatal);

// A log device that puts usage texts, and errors down to `lastLevel` after the title, on standard error.
LogTextCallback StandardErrorReport(std::string title, int lastLevel = kLogFatal);

}  // namespace velmora
