#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/ini.h"
#include "core/text/options.h"
#include "core/text/printf.h"
#include "core/text/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using Words = std::vector<std::string>;

template <class Value>
void ExpectLikeLibc(std::initializer_list<const char*> formats, std::initializer_list<Value> values) {
    for (const char* format : formats) {
        for (const Value value : values) {
            char expected[512];
            std::snprintf(expected, sizeof expected, format, value);
            EXPECT_EQ(StrPrintf(RuntimeFormat{format}, value), expected) << format;
        }
    }
}

TEST(Printf, AgreesWithLibc) {
    ExpectLikeLibc({"%d", "%5d|", "%-5d|", "%05d", "%+d", "% d", "%0.2d", "%6.3d", "%.0d", "%u", "%08X", "%#x", "%#o"},
                   {0, 7, -42, INT32_MIN});
    ExpectLikeLibc({"%ld", "%lu", "%lx"}, {INT64_MIN, INT64_MAX});
    ExpectLikeLibc({"%f", "%.0f", "%08.2f", "%-9.1f|", "%+e", "%.3E", "%g", "%.0g", "%.15g", "%G"},
                   {0.0, -0.0, 2.5, -1234.5678, 1e-7, 1e300, HUGE_VAL});
    ExpectLikeLibc({"%s", "%6s|", "%-6s|", "%.2s", "100%% %s"}, {"", "text"});
}

TEST(Printf, TakesTextsOfEveryKindAndSurvivesAWrongRuntimeFormat) {
    const char unterminated[2] = {'a', 'b'};
    const char* null = nullptr;
    EXPECT_EQ(StrPrintf("%s %s %s %s", unterminated, null, std::string_view{"xyz", 1}, std::filesystem::path{u8"/я"}),
              "ab (null) x /я"_cp);
    EXPECT_EQ(StrPrintf("%*d|%.*s|%c", -3, 1, 1, "ab", 'z'), "1  |a|z");
    EXPECT_EQ(StrPrintf(RuntimeFormat{"%s %n %d %"}, 1, 2), "? ? ? ?");
}

constexpr std::string_view kIni =
    "Early = 1\r\n"
    "[ Tasks ] ignored\n"
    "  Port = 502  \r\r\n"
    "; Hidden=1\n"
    "#Hidden=2\n"
    "no key here\n"
    "Port=1\n"
    "Hex=0x1F\nOctal=-010\nJunk=12abc\nEmpty=\nReal=1.5e3\n"
    "Quoted=' a b '\nLone=\"\nNote=1 ; a=b\n"
    "[broken\n"
    "Orphan=1\n"
    "[Next]\n"
    "Other=Y";

TEST(Ini, ValuesAreFoundOnlyInTheirOwnSection) {
    const struct {
        std::string_view section;
        std::string_view key;
        std::string_view value;
    } cases[] = {
        {kIniNoSection, "early", "1"}, {kIniNoSection, "Port", "none"}, {"tasks", "PORT", "502"},
        {"Tasks", "Hidden", "none"},   {"Tasks", "Empty", ""},          {"Tasks", "Quoted", " a b "},
        {"Tasks", "Lone", "\""},       {"Tasks", "Note", "1 ; a=b"},    {"Tasks", "Orphan", "none"},
        {"Tasks", "Other", "none"},    {"Absent", "Early", "none"},     {"Next", "Other", "Y"},
    };
    for (const auto& [section, key, value] : cases) EXPECT_EQ(IniReadString(kIni, section, key, "none"), value) << key;
}

TEST(Ini, TypedReadsTakeOnlyWholeValues) {
    const std::pair<const char*, int> integers[] = {{"Port", 502}, {"Hex", 31},  {"Octal", -8},
                                                    {"Junk", 7},   {"Empty", 7}, {"Real", 7}};
    for (const auto& [key, value] : integers) EXPECT_EQ(IniReadInteger(kIni, "Tasks", key, 7), value) << key;
    EXPECT_EQ(IniReadFloat(kIni, "Tasks", "Real", 7), 1500);
    EXPECT_EQ(IniReadFloat(kIni, "Tasks", "Junk", 7), 7);
    EXPECT_EQ(IniReadChar(kIni, "Next", "Other", 'N'), 'Y');
    EXPECT_EQ(IniReadChar(kIni, "Tasks", "Port", 'N'), 'N');
}

TEST(Ini, EnumerationSkipsOverlongNamesAndStopsWhenAsked) {
    EXPECT_EQ(IniReadSections(kIni), (Words{"Tasks", "Next"}));
    EXPECT_EQ(IniEnumSectionKeys(kIni, "Tasks", {}), 10);
    EXPECT_EQ(IniEnumSectionKeys(kIni, "Tasks", [](auto key, auto) { return key != "Hex"; }), 3);
    EXPECT_EQ(IniReadSections("[" + std::string(256, 's') + "]\n[]\n[a]"), Words{"a"});
    EXPECT_EQ(IniReadSectionKeys(std::string(128, 'k') + "=1\n=2\nb=3" + '\0' + "\nc=4", kIniNoSection), Words{"b"});
}

TEST(Options, AreScannedUpToTheFirstPlainWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"prog -A 5 -dg6 file -d", "A=5 d= g=6 4"},
        {"prog -g -d -A \"a b\"", "g=-d A=a b 5"},
        {"prog -xd -: -d", "?x ?: d= 4"},
        {"prog -A", "?A 2"},
        {"prog /A5", "1"},
        {"prog - -d", "1"},
        {"prog \"\" -d", "1"},
        {"", "1"},
    };
    for (const auto& [commandLine, expected] : cases) {
        OptState state;
        std::string seen;
        for (int letter; (letter = OptGetStr(commandLine, "A:dg:", state)) != kOptEnd;) {
            seen +=
                letter == kOptInvalid ? StrPrintf("?%c ", state.option) : StrPrintf("%c=%s ", letter, state.argument);
        }
        EXPECT_EQ(seen + std::to_string(state.index), expected);
    }
}

TEST(Strings, ReplaceTextsAndLineBreaks) {
    EXPECT_EQ(StrRemoveLineBreaks("\na\r\n\r\nb\n", '|'), "|a|b");
    EXPECT_EQ(StrReplace("aXbXc", "X", "XX", true), "aXXbXXc");
    EXPECT_EQ(StrReplace("aXbXc", "X", "YY", false), "aYYbXc");
    EXPECT_EQ(StrReplace("abc", "", "Y", true), "abc");
}

TEST(Strings, HexTakesOddAndWrongDigitsAndStopsAtTheBuffersEnd) {
    std::array<std::byte, 3> bytes{};
    EXPECT_EQ(StrHexToBin("0aZF1", bytes), 3);
    EXPECT_EQ(StrBinToHex(bytes), "0A0F10");
    EXPECT_EQ(StrHexToBin("1122334455", bytes), 3);
}

TEST(Strings, VersionsCompareByNumber) {
    const std::tuple<const char*, const char*, int> cases[] = {
        {"4.0.9", "4.0.10", 1}, {"4.0", "4", 0}, {"4.1", "4.0.55", -1},
        {"4b.9", "04.0", 0},    {"", "0.1", 1},  {"99999999999999999999", "5", -1},
    };
    for (const auto& [a, b, order] : cases) EXPECT_EQ(StrCompareVersions(a, b), order) << a;
}

TEST(Strings, TokensAndAsciiCase) {
    EXPECT_EQ(StrExtractString(" ,ab, c", " ,"), "ab");
    EXPECT_EQ(StrFindSeparator("a,b", ","), ",b");
    EXPECT_EQ(StrFindSeparator("ab", ","), std::nullopt);
    std::string text = "aяbc"_cp;
    EXPECT_EQ(strnupr(text, 3), "AяBc"_cp);
    EXPECT_EQ(stristr("Content-Length", "LENGTH"), 8u);
    EXPECT_EQ(stristr("abc", ""), 3u);
}

}  // namespace
}  // namespace velmora
