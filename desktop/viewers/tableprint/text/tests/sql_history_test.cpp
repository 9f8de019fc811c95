#include <gmock/gmock.h>

#include "desktop/viewers/tableprint/text/sql_history.h"
#include "platform/os/settings_store.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using testing::ElementsAre;

TEST(SqlHistory, AStatementIsKeptOnceAtTheEndAndThe129thDropsTheOldest) {
    SqlHistory history;
    history.Executed("a");
    history.Executed("b");
    history.Executed("a");
    EXPECT_THAT(history.Entries(), ElementsAre("b", "a"));
    EXPECT_EQ(history.Position(), 1U);
    for (int i = 0; i < 200; ++i) history.Executed(std::to_string(i));
    EXPECT_EQ(history.Entries().size(), SqlHistory::kLimit);
    EXPECT_EQ(history.Entries().front(), "72");
}

TEST(SqlHistory, PriorAndNextWalkTheEntriesAndPastTheLastComesAnEmptyEditor) {
    SqlHistory history;
    for (const char* entry : {"a", "b", "c"}) history.Append(entry);
    EXPECT_FALSE(history.CanNext());
    EXPECT_EQ(history.Prior(), "c");
    EXPECT_EQ(history.Prior(), "b");
    EXPECT_EQ(history.Next(), "c");
    EXPECT_EQ(history.Next(), "");
    EXPECT_EQ(history.Position(), 3U);
    EXPECT_FALSE(history.CanNext());
}

TEST(SqlHistory, TheDialogsListReplacesTheHistory) {
    SqlHistory history;
    for (const char* entry : {"a", "b", "c"}) history.Append(entry);
    EXPECT_EQ(history.Replace({"a", "b", "c"}, 2, "x"), "c");
    EXPECT_EQ(history.Position(), 2U);
    EXPECT_EQ(history.Replace({"a", "b"}, std::nullopt, "b"), std::nullopt);  // the editor keeps its text
    EXPECT_EQ(history.Position(), 1U);
    EXPECT_EQ(history.Replace({}, std::nullopt, "b"), "");  // all deleted: the editor is emptied
    EXPECT_TRUE(history.Entries().empty());
    EXPECT_FALSE(history.CanPrior());
}

TEST(SqlHistory, AStatementOfSeveralLinesGoesThroughItsCommaText) {
    const std::string statement = "SELECT \"A\", B\r\nFROM T\r\n\r\nWHERE C = 'x y'";
    const std::string commaText = StatementToCommaText(statement);
    EXPECT_EQ(CommaTextToStatement(commaText), statement);
    EXPECT_EQ(StatementOnOneLine(commaText), "SELECT \"A\", B FROM T WHERE C = 'x y'");
}

TEST(SqlHistory, NumberedValuesComeBackInTheOrderOfTheirNumbers) {
    const ScopedHome home;
    const SettingsKey key = SettingsKey{SettingsRoot::User, kTablePrintSettingsKey}.Child(kSqlHistoryKey);
    std::vector<std::string> texts;
    for (int i = 0; i < 12; ++i) texts.push_back("s" + std::to_string(i));
    WriteNumberedTexts(key, texts);
    EXPECT_EQ(ReadNumberedTexts(key), texts);
    WriteNumberedTexts(key, {"only"});
    EXPECT_THAT(ReadNumberedTexts(key), ElementsAre("only"));
}

}  // namespace
}  // namespace velmora
