#include "tools/viewers/frame/field_texts.h"

#include <algorithm>

#include "core/format/formats.h"
#include "core/system/processes.h"
#include "core/text/printf.h"
#include "core/text/strings.h"
#include "platform/os/cp1251.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

constexpr std::string_view kInvalidMark = "(Invalid)";
constexpr std::string_view kHiddenValue = "************";
constexpr std::size_t npos = std::string_view::npos;

bool NamesSecret(std::string_view key) {
    return stristr(key, "password") != npos || stristr(key, "community") != npos;
}

// Where the value that opens `text` ends. A comma belongs to the value unless another pair follows it.
std::size_t ValueLength(std::string_view text, PairSeparator separator) {
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    if (separator == PairSeparator::LineBreak) return line.size();
    const std::size_t nextEquals = line.find('=', line.find(','));
    return nextEquals == npos ? line.size() : line.rfind(',', nextEquals);
}

std::string HideSecrets(std::string_view rest, PairSeparator separator) {
    std::string shown;
    for (std::size_t equals = rest.find('='); equals != npos; equals = rest.find('=')) {
        const std::string_view lead = rest.substr(0, equals + 1);
        shown += lead;
        rest.remove_prefix(lead.size());
        if (NamesSecret(lead.substr(lead.find_last_of("\r\n,") + 1))) {
            shown += kHiddenValue;
            rest.remove_prefix(ValueLength(rest, separator));
        }
    }
    return shown.append(rest);
}

}  // namespace

TzRecord ZoneOrSystem(std::string_view text) {
    if (const std::optional<TzRecord> zone = TzStrToTimeZone(text)) return *zone;
    TzRecord system;
    TzGetSystemTimeZone(system);
    return system;
}

std::optional<std::string_view> FindName(Code code, NameTable names) {
    const auto row = std::ranges::find_if(names, [&](const CodeName& named) { return named.code.bits == code.bits; });
    return row == names.end() ? std::nullopt : std::optional{row->name};
}

std::optional<std::uint32_t> FindCode(std::string_view name, NameTable names) {
    const auto row = std::ranges::find_if(names, [&](const CodeName& named) { return EqualsNoCase(named.name, name); });
    return row == names.end() ? std::nullopt : std::optional{row->code.bits};
}

std::string EnumText(Code value, NameTable names, const Style& style) {
    const std::optional<std::string_view> name = FindName(value, names);
    return name && !style.raw ? std::string{*name} : std::to_string(static_cast<std::int32_t>(value.bits));
}

std::string PaddedEnumText(Code value, NameTable names, const Style& style) {
    const bool named = !style.raw && FindName(value, names);
    return EnumText(value, names, style) + (named ? "" : " ");
}

std::string HexText(Code value, HexWidth width) {
    return StrPrintf("0x%0*X", width, value.bits);
}

std::string FlagNames(Code word, NameTable names) {
    std::string text;
    for (const auto& [bit, name] : names) {
        if (word.bits & bit.bits) text.append(name) += ' ';
    }
    return text;
}

std::string FlagsText(Code word, NameTable names, const Style& style, HexWidth width) {
    if (style.raw) return HexText(word, width) + ' ';
    std::uint32_t unnamed = word.bits;
    for (const CodeName& named : names) unnamed &= ~named.code.bits;
    return FlagNames(word, names) + (unnamed != 0 ? HexText(unnamed, width) : "");
}

std::string BitNumbersText(std::uint32_t word, int count, int first, const Style& style) {
    if (style.raw) return HexText(word) + ' ';
    std::string text;
    for (int bit = 0; bit < count; ++bit) {
        if (word >> bit & 1) text += StrPrintf("%d ", bit + first);
    }
    return text;
}

std::string TimeText(double utc, const Style& style, std::string_view picture) {
    return FmtDateTimeToStr(picture, style.zone ? DtUtcTimeToTzTime(utc, *style.zone) : utc);
}

std::uint32_t WholeBits(double value) {
    return static_cast<std::uint32_t>(TruncateClamped<std::int64_t>(value));
}

std::string ValueText(TBasicType type, double value, const Style& style, int digits) {
    if (!style.raw) {
        if (type == TBasicType::Bool) return value != 0 ? "TRUE" : "FALSE";
        if (type == TBasicType::Time) return FmtTimeToStr("*d tt.zzz", value);
        if (type == TBasicType::DateAndTime) return TimeText(value, style);
    }
    if (style.hex) {
        if (type == TBasicType::Dint) return HexText(WholeBits(value));
        if (type == TBasicType::Int) return HexText(static_cast<std::uint16_t>(WholeBits(value)), HexWidth::Short);
    }
    return StrPrintf("%.*g", digits, value);
}

std::string_view UnitText(std::string_view unit, const Style& style) {
    return style.raw ? "" : unit;
}

std::string_view PercentUnit(double percent, const Style& style) {
    return std::signbit(percent) ? "" : UnitText("%", style);
}

std::string_view EmptyMark(bool inUse) {
    return inUse ? "" : "(Empty record)";
}

std::string_view ProcessMark(int processId, const Style& style) {
    return style.raw || SysCheckPid(processId) == 1 ? "" : kInvalidMark;
}

std::string_view ThreadMark(int threadId, const Style& style) {
    return style.raw || SysCheckTid(threadId) == 1 ? "" : kInvalidMark;
}

std::string OptionsText(std::string_view options, PairSeparator separator) {
    return StrRemoveLineBreaks(HideSecrets(options, separator), ';');
}

}  // namespace velmora
