#include "platform/base/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/number_picture.h"
#include "platform/base/number_text.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

const TFormatSettings kComma{.decimalSeparator = ','};

TEST(Format, WritesEveryTypeWithIndexWidthAndPrecision) {
    EXPECT_EQ(Format("%1:s %0:d %s %%", 5, "x"), "x 5 x %");
    EXPECT_EQ(Format("[%5d|%-5D|%.3d|%*s|%.2s]", 42, 42, -7, 3, 'c', std::string{"abc"}), "[   42|42   |-007|  c|ab]");
    EXPECT_EQ(Format("%0.8x %X %u %d", 0xABC, -1, -1, INT64_MIN), "00000ABC FFFFFFFF 4294967295 -9223372036854775808");
    EXPECT_EQ(Format(kComma, "%f %.0f %.1n %g %.3e", 1.5, -0.2, -1234567.89, 0.1, 1234.5),
              "1,50 0 -1 234 567,9 0,1 1,23E+003");
    EXPECT_EQ(Format("%f %g", NAN, -INFINITY), "NAN -INF");
}

TEST(Format, FixedSettingsIgnoreTheUsersChoices) {
    const TFormatSettings saved = FormatSettings();
    FormatSettings() = {
        .decimalSeparator = ',', .thousandSeparator = '\'', .dateSeparator = '/', .shortDateFormat = "mm/dd/yyyy"};
    const TFormatSettings fixed = GetFixedFormatSettings();
    FormatSettings() = saved;
    EXPECT_EQ(Format(fixed, "%.2n", 1234567.5), "1 234 567.50");
    EXPECT_EQ(FormatDateTime("ddddd tt", *EncodeDateTime({2021, 12, 31, 23, 59}), fixed), "31.12.2021 23:59:00");
}

TEST(Format, BadPatternsThrow) {
    for (const char* pattern : {"%s", "%f", "%d %d", "%9:d", "%q", "%5", "%99999999999d"}) {
        EXPECT_THROW(Format(pattern, 1), EConvertError) << pattern;
    }
}

TEST(NumberText, GeneralFormSwitchesToAnExponentAtBothEnds) {
    const std::pair<double, const char*> cases[] = {
        {0.1 + 0.2, "0.3"},        {-1500, "-1500"}, {0.0001, "0.0001"}, {1.5e-5, "1.5E-5"},
        {1e14, "100000000000000"}, {1e15, "1E15"},   {-0.0, "0"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FloatToStr(value), text);
}

TEST(NumberText, ParsersTakeHexadecimalAndRefuseOverflowAndJunk) {
    EXPECT_EQ(TryStrToInt(" $ff"), 255);
    EXPECT_EQ(TryStrToInt("0xFFFFFFFF"), -1);
    EXPECT_EQ(TryStrToInt("-2147483648"), INT32_MIN);
    for (const char* text : {"", "2147483648", "$100000000", "1x", "--1", "$"}) EXPECT_FALSE(TryStrToInt(text)) << text;
    EXPECT_EQ(TryStrToFloat(" -1,5e2 ", kComma), -150);
    for (const char* text : {"", "1.5", "nan", "1e999", "+-1"}) EXPECT_FALSE(TryStrToFloat(text, kComma)) << text;
}

// The messages reach the user's windows as they stand, so they are in the windows' language.
TEST(NumberText, TextsThatAreNoNumbersAreRefusedInRussian) {
    const auto messageOf = [](const auto& convert) {
        try {
            convert();
        } catch (const EConvertError& error) {
            return std::string{error.what()};
        }
        return std::string{"no error"};
    };
    EXPECT_EQ(messageOf([] { StrToFloat("abc"); }),
              "'abc' не является допустимым представлением вещественного числа"_cp);
    EXPECT_EQ(messageOf([] { StrToInt("12x"); }), "'12x' не является допустимым представлением целого числа"_cp);
    EXPECT_EQ(messageOf([] { StrToInt64(""); }), "'' не является допустимым представлением целого числа"_cp);
}

// The general form of the parse, as it stood before plain digits were summed apart.
template <class T>
std::optional<T> GeneralInteger(std::string_view text) {
    using Unsigned = std::make_unsigned_t<T>;
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    Unsigned magnitude = 0;
    const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc{} || last != text.data() + text.size()) return std::nullopt;
    const Unsigned limit = static_cast<Unsigned>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    if (base == 10 && magnitude > limit) return std::nullopt;
    return static_cast<T>(negative ? 0 - magnitude : magnitude);
}

TEST(NumberText, PlainDigitsParseAsTheGeneralFormDoes) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "007",
                                      "-",
                                      "999999999",
                                      "1000000000",
                                      "2147483647",
                                      "-2147483648",
                                      "999999999999999999",
                                      "1000000000000000000",
                                      "9223372036854775807",
                                      "-9223372036854775808",
                                      "9223372036854775808",
                                      "18446744073709551616",
                                      "0x10",
                                      "-$10",
                                      " 5",
                                      "5 ",
                                      "+5",
                                      "1e3"};
    std::mt19937 random{20261230};
    constexpr std::string_view kAlphabet = "0123456789000999-+$xX \tab";
    for (int count = 0; count < 200000; ++count) {
        std::string text(random() % 22, ' ');
        // Mostly digits, so that the plain form and its limits are met often.
        for (char& c : text)
            c = random() % 4 != 0 ? static_cast<char>('0' + random() % 10) : kAlphabet[random() % kAlphabet.size()];
        texts.push_back(std::move(text));
    }
    for (const std::string& text : texts) {
        ASSERT_EQ(TryStrToInt(text), GeneralInteger<std::int32_t>(text)) << text;
        ASSERT_EQ(TryStrToInt64(text), GeneralInteger<std::int64_t>(text)) << text;
    }
}

TEST(Pictures, Numbers) {
    const std::tuple<const char*, double, const char*> cases[] = {
        {"0.00", 3.14159, "3,14"},
        {"#.##", 0.5, ",5"},
        {"0.##", 2, "2"},
        {"0;(0);zero", -5, "(5)"},
        {"0;(0);zero", 0, "zero"},
        {"0;;", -5, "-5"},
        {"0-0", 12, "12-"},
        {"000'.0;'", 7, "007.0;"},
        {"#,##0.0", -1234567.89, "-1 234 567,9"},
        {"0.00E+00", 9996, "1,00E+04"},
        {"00.0e-0", 0.00123, "12,3e-4"},
        {"0.0", -0.01, "0,0"},
        {"", 2.5, "2,5"},
        {"0.0 kW", 1e20, "1E20 kW"},
    };
    for (const auto& [picture, value, text] : cases) EXPECT_EQ(FormatFloat(picture, value, kComma), text) << picture;
}

TEST(Pictures, Dates) {
    const double time = *EncodeDateTime({2021, 3, 5, 19, 8, 9, 10});
    const std::pair<const char*, const char*> cases[] = {
        {"dd.mm.yyyy hh:mm:ss.zzz", "05.03.2021 19:08:09.010"},
        {"", "05.03.2021 19:08:09"},
        {"h:nn am/pm", "7:08 pm"},
        {"ddd, d mmmm 'yy' yy", "Fri, 5 March yy 21"},
    };
    for (const auto& [picture, text] : cases) EXPECT_EQ(FormatDateTime(picture, time, kComma), text);
    EXPECT_EQ(DateTimeToStr(-1.25), "29.12.1899 06:00:00");
    EXPECT_EQ(DateTimeToStr(2.9999999999), "02.01.1900");
    EXPECT_EQ(DateTimeToStr(3e6), "IDT");
    EXPECT_FALSE(EncodeDateTime({2021, 2, 29}));
}

}  // namespace
}  // namespace velmora
