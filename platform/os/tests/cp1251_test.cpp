#include "platform/os/cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace velmora {
namespace {

std::optional<std::string> Utf8ByIconv(char character) {
    const iconv_t converter = iconv_open("UTF-8", "CP1251");
    char buffer[4];
    char* in = &character;
    char* out = buffer;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof buffer;
    iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    return inLeft == 0 ? std::optional{std::string{buffer, out}} : std::nullopt;
}

TEST(Cp1251, EveryByteAgreesWithIconvAndSurvivesARoundTrip) {
    constexpr int kUnassigned = 0x98;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        if (byte != kUnassigned) {
            EXPECT_EQ(ToUtf8(text), Utf8ByIconv(text[0])) << byte;
        }
        EXPECT_EQ(FromUtf8(ToUtf8(text)), text) << byte;
        EXPECT_EQ(FromUtf16(ToUtf16(text)), text) << byte;
    }
}

TEST(Cp1251, MalformedAndForeignCharactersBecomeQuestionMarks) {
    EXPECT_EQ(FromUtf8("a\xD0"), "a?");
    EXPECT_EQ(FromUtf8("\xD0z\x80"), "?z?");
    EXPECT_EQ(FromUtf8("\xC0\xAF"), "?");  // An over-long "/" must not turn into one.
    EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80!"), "?!");
}

TEST(Cp1251, LiteralHasOneByteACharacter) {
    static_assert(sizeof("Ёж №1"_cp) == 6);
    EXPECT_STREQ("Ёж №1"_cp, "\xA8\xE6 \xB9\x31");
}

TEST(Cp1251, FoldsCyrillicOnlyWhenAsked) {
    EXPECT_EQ(ToUpper("ёлка-fir"_cp), "ЁЛКА-FIR"_cp);
    EXPECT_EQ(ToLowerAscii("ЁЛКА-FIR"_cp), "ЁЛКА-fir"_cp);
    EXPECT_TRUE(EqualsNoCase("Ёлка"_cp, "ёЛКА"_cp));
    EXPECT_FALSE(EqualsNoCaseAscii("Ёлка"_cp, "ёЛКА"_cp));
}

}  // namespace
}  // namespace velmora
