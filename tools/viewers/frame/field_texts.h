// The texts of a record's fields: enumerations, flag words, times, values, units and option lists.
// Every function copes with any bytes, for a record may come from a damaged file or be changing under our eyes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/records/basic_type.h"
#include "core/records/flag_set.h"
#include "core/time/time_zone.h"

namespace velmora {

// How the user wants fields shown.
struct Style {
    bool raw = false;                // numbers in place of names, and no units
    bool hex = false;                // current integer values in hexadecimal
    std::optional<TzRecord> zone{};  // none shows UTC
};

// The zone of a TZ text, or the computer's when the text is none.
TzRecord ZoneOrSystem(std::string_view text);

// The number behind an enumerator, a flag set or an integer.
struct Code {
    template <class Value>
    constexpr Code(Value value) : bits{static_cast<std::uint32_t>(value)} {}  // NOLINT(google-explicit-constructor)
    template <class Enum>
    constexpr Code(FlagSet<Enum> flags) : bits{flags.Bits()} {}  // NOLINT(google-explicit-constructor)

    std::uint32_t bits;
};

struct CodeName {
    Code code;
    std::string_view name;
};
using NameTable = std::span<const CodeName>;

std::optional<std::string_view> FindName(Code code, NameTable names);
std::optional<std::uint32_t> FindCode(std::string_view name, NameTable names);  // in any letter case

// The name, or else the number.
std::string EnumText(Code value, NameTable names, const Style& style);
// The same, but a number is followed by a blank.
std::string PaddedEnumText(Code value, NameTable names, const Style& style);

enum class HexWidth { Byte = 2, Short = 4, Word = 8 };
std::string HexText(Code value, HexWidth width = HexWidth::Word);

// The names of the set bits, each followed by a blank.
std::string FlagNames(Code word, NameTable names);
// FlagNames and then the bits without a name as one number.
std::string FlagsText(Code word, NameTable names, const Style& style, HexWidth width = HexWidth::Word);
// Each set bit among the lowest `count` as its position plus `first`.
std::string BitNumbersText(std::uint32_t word, int count, int first, const Style& style);

constexpr std::string_view kStampPicture = "ddddd tt.zzz";
constexpr std::string_view kSecondsPicture = "ddddd tt";
std::string TimeText(double utc, const Style& style, std::string_view picture = kStampPicture);

constexpr int kAllDigits = 15;
std::string ValueText(TBasicType type, double value, const Style& style, int digits = kAllDigits);
// The value without its fraction, as the bits of a 32-bit integer.
std::uint32_t WholeBits(double value);

std::string_view UnitText(std::string_view unit, const Style& style);
// A negative percentage means "not in use" and gets no unit.
std::string_view PercentUnit(double percent, const Style& style);

std::string_view EmptyMark(bool inUse);
// "(Invalid)" unless such a process or thread runs.
std::string_view ProcessMark(int processId, const Style& style);
std::string_view ThreadMark(int threadId, const Style& style);

// Key=value pairs on one line, with passwords and communities hidden.
enum class PairSeparator { LineBreak, LineBreakOrComma };
std::string OptionsText(std::string_view options, PairSeparator separator = PairSeparator::LineBreak);

}  // namespace velmora
