#include <gmock/gmock.h>

#include "platform/firebird/sql_text.h"

namespace velmora {
namespace {

TEST(SqlText, AKeywordStandsAloneOutsideStringsAndComments) {
    const std::pair<std::string_view, std::size_t> texts[] = {
        {"SELECT FROMDATE FROM T", 16},
        {"'FROM' /* FROM */ x\r\nFROM\r\nT", 21},
        {"FROM", 0},
        {"xFROM yFROMz", std::string_view::npos},
        {"select a from t", 9},
    };
    for (const auto& [text, offset] : texts) EXPECT_EQ(SqlFindKeyword(text, "FROM"), offset) << text;
}

TEST(SqlText, TheValueAfterAKeywordIsAWordOrAQuotedName) {
    EXPECT_EQ(SqlKeywordValue("SELECT FROMDATE FROM \"My \"\"T\"\"\" WHERE", "FROM", " ")->value, "My \"T\"");
    EXPECT_EQ(SqlKeywordValue("CONNECT 'a.fdb' USER 'u';", "CONNECT", ";")->value, "a.fdb");
    EXPECT_FALSE(SqlKeywordValue("SELECT 1 FROMX", "FROM", " "));
}

TEST(SqlText, ReplacesTheWholeValueAfterAKeyword) {
    EXPECT_THAT(SqlReplaceKeywordValue("CONNECT 'a USER b' user 'o''k' X", "USER", ";", "*"),
                testing::FieldsAre("CONNECT 'a USER b' user '*' X", "o'k"));
    EXPECT_THAT(SqlReplaceKeywordValue("USER bob;", "USER", ";", "a b"), testing::FieldsAre("USER 'a b';", "bob"));
    EXPECT_THAT(SqlReplaceKeywordValue("USERS bob", "USER", ";", "*"), testing::FieldsAre("USERS bob", ""));
}

}  // namespace
}  // namespace velmora
