// A tool's command line: its options one by one, then the words after them. Texts come out in CP1251.
// An unknown option or a bad argument ends the tool with its message, and "-?" with the usage screen.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "core/text/options.h"
#include "runtime/admin/common/command_line.h"
#include "tools/viewers/frame/field_texts.h"
#include "tools/viewers/frame/tool.h"

namespace velmora {

struct ToolHelp {
    std::string_view letters;  // as OptGet takes them
    std::string_view title;
    std::string_view version{};  // the product's when empty
    std::string_view usage;
};

// "4.0.27.500"
std::string_view ProductVersion();

// A whole decimal number, with or without a sign.
std::optional<int> ParseDecimal(std::string_view text);

// Decimal, "0x" hexadecimal or, with a leading 0, octal.
std::optional<std::uint32_t> ParseWord(std::string_view text);

class ToolOptions {
public:
    ToolOptions(Words words, const ToolHelp& help) : words_{words}, help_{help} {}

    // The next option's letter, or 0 after the last.
    int Next();
    [[noreturn]] void RefuseOption() const;

    // The argument of the option just scanned.
    std::string Argument() const;
    std::filesystem::path File() const;
    int Number(int least, int most = kMaxOptionNumber) const;
    int NameOrNumber(NameTable names, int most) const;
    [[noreturn]] void RefuseArgument() const;

    template <class Value>
    Value Require(const std::optional<Value>& parsed) const {
        if (!parsed) RefuseArgument();
        return *parsed;
    }

    // For an option that takes the following words itself. Empty at the end of the line or inside a group of letters.
    std::string_view PeekWord() const;
    void SkipWord() { ++state_.index; }

    // After the last option.
    std::vector<std::string> Operands() const;
    std::filesystem::path FileOperand() const;  // the first; empty without one

private:
    Words words_;
    const ToolHelp& help_;
    OptState state_;
};

}  // namespace velmora
