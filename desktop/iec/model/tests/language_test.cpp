#include <gmock/gmock.h>

#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/language/tokens.h"
#include "platform/os/cp1251.h"

namespace velmora::test {
namespace {

using testing::ElementsAre;

TEST(TokenDictionary, NamesEveryTokenAndKnowsOnlyTheReservedWords) {
    const TDictionary& dictionary = GetDictionary();
    EXPECT_EQ(dictionary.TokenDisplayText(T_TUBE), "|");
    EXPECT_EQ(dictionary.TokenDisplayText(T_IDENTIFIER), "INDENTIFIER");
    EXPECT_EQ(dictionary.TokenDisplayText(T_IN_VAR), "входная переменная"_cp);
    EXPECT_EQ(dictionary.TokenDisplayText(999), "?");
    EXPECT_EQ(dictionary.FindTokenByName("t_eof"), T_EOF);
    EXPECT_EQ(dictionary.FindTokenByName("T_PROCEDURE"), T_PROCEDURE);

    EXPECT_TRUE(dictionary.IsReservedWord("end_if"));
    EXPECT_TRUE(dictionary.IsReservedWord("Function_Block"));
    EXPECT_FALSE(dictionary.IsReservedWord("TRUE"));
    EXPECT_FALSE(dictionary.IsReservedWord("FALSE"));
    EXPECT_FALSE(dictionary.IsReservedWord("NIL"));

    EXPECT_EQ(GetTokenColor(T_IDENTIFIER), clWindowText);
    EXPECT_EQ(GetTokenColor(T_END_PROCEDURE), StColors().keyword);
    EXPECT_EQ(GetTokenColor(T_CONST_BOOL), StColors().boolean);
    EXPECT_EQ(GetTokenColor(T_U_PLUS), StColors().symbol);
}

class CompilerMessages : public testing::Test {
protected:
    ~CompilerMessages() override {
        CompilerMessageFilter() = {};
        ClearCompilerMessages();
    }

    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const TCompileMessage& message : GetCompilerMessages())
            lines.push_back(CompilerMessageToStr(message, "> "));
        return lines;
    }
};

TEST_F(CompilerMessages, WarningsAndHintsAreDroppedWhenTheyAreReportedIfSwitchedOff) {
    CompilerMessageFilter() = {.showWarnings = false, .showHints = false};
    AddWarningMessage("w1");
    AddStWarningAt("w2", "X", 1, 1, 1);
    AddFbdWarningAt("w3", "ADD1");
    AddHintMessage("h1");
    EXPECT_TRUE(GetCompilerMessages().empty());

    bool ok = true;
    FailWithFbdErrorAt("e1", "ADD1", ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(HasCompilerErrors());

    CompilerMessageFilter() = {};
    ClearCompilerMessages();
    AddWarningMessage("w1");
    AddHintMessage("h1");
    EXPECT_EQ(GetCompilerMessages().size(), 2U);
    EXPECT_FALSE(HasCompilerErrors());
    EXPECT_TRUE(HasCompilerMessages({TCompileMessageKind::Hint}));
}

TEST_F(CompilerMessages, KeepTheirPlaceCutToTheirFieldsAndPrintAsTheOutputWindowShowsThem) {
    SetMessageLocationSource([] { return std::string{"Plant.Pump"}; });
    const std::string token(50, 'T');
    AddStErrorAt("bad", token, 7, 3, 50);
    AddFbdHintAt("unused", "ADD1");
    AddErrorMessage(std::string(300, 'e'));
    SetMessageLocationSource(nullptr);

    const TCompileMessage& atToken = GetCompilerMessages()[0];
    EXPECT_EQ(atToken.token, std::string(35, 'T'));
    EXPECT_EQ(atToken.tokenLength, 50);
    EXPECT_EQ(GetCompilerMessages()[2].text.size(), 255U);
    EXPECT_EQ(GetCompilerMessages()[1].elementName, "ADD1");
    EXPECT_THAT(Lines(),
                ElementsAre("> ОШИБКА: Plant.Pump (\""_cp + std::string(35, 'T') + "\" на стр: 3, кол: 7) - bad"_cp,
                            "> Подсказка: Plant.Pump - unused"_cp, "> ОШИБКА: "_cp + std::string(255, 'e')));
}

}  // namespace
}  // namespace velmora::test
