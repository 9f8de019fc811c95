#include <gtest/gtest.h>

#include "desktop/common/messages/message_boxes.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

class MessageBoxes : public testing::Test {
protected:
    MessageBoxes() {
        previous_ = SetMessageBoxHandler([this](const TMessageBox& box) {
            shown.push_back(box);
            return answer;
        });
        SetApplicationTitle("Title");
    }
    ~MessageBoxes() override {
        SetMessageBoxHandler(previous_);
        SetDefaultCaptionSource(nullptr);
    }

    std::vector<TMessageBox> shown;
    TModalResult answer = TModalResult::mrOk;

private:
    TMessageBoxHandler previous_;
};

TEST_F(MessageBoxes, ErrorsEndWithOneFullStop) {
    ShowErrorMsg("Done.");
    ShowErrorMsg("Failed");
    ShowErrorMsg("");
    ShowErrorMsg("raw", false);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, "Done.");
    EXPECT_EQ(shown[1].text, "Failed.");
    EXPECT_EQ(shown[2].text, ".");
    EXPECT_EQ(shown[3].text, "raw");
    EXPECT_EQ(shown[0].icon, TMessageIcon::Error);
    EXPECT_EQ(shown[0].buttons, TButtons{TModalResult::mrOk});
}

TEST_F(MessageBoxes, CaptionIsTheMainFormsThenTheTitle) {
    ShowInfoMsg("a");
    SetDefaultCaptionSource([] { return std::string{"Main"}; });
    ShowWarningMsg("b");
    ShowErrorMsgCaption("c", "Own");
    EXPECT_EQ(shown[0].caption, "Title");
    EXPECT_EQ(shown[1].caption, "Main");
    EXPECT_EQ(shown[2].caption, "Own");
}

TEST_F(MessageBoxes, ConfirmationsAnswerYes) {
    answer = TModalResult::mrYes;
    EXPECT_TRUE(ConfirmFmt("Delete %d?", 3));
    EXPECT_EQ(shown.back().text, "Delete 3?");
    EXPECT_EQ(shown.back().icon, TMessageIcon::Question);
    answer = TModalResult::mrNo;
    EXPECT_FALSE(ConfirmWarningMsg("Stop?"));
    EXPECT_EQ(shown.back().icon, TMessageIcon::Warning);
    answer = TModalResult::mrCancel;
    EXPECT_EQ(AskYesNoCancel("Save?"), TModalResult::mrCancel);
    EXPECT_EQ(shown.back().buttons.size(), 3u);
}

TEST_F(MessageBoxes, UnexpectedErrorKeepsItsText) {
    ShowUnexpectedErrorMsg("boom");
    EXPECT_EQ(shown.back().text, "Неожиданная ошибка программы:\r\rboom"_cp);
}

TEST_F(MessageBoxes, BoxesCanNameTheirDefaultButton) {
    AppMessageBox("Exit?", "", TMessageIcon::Question, {TModalResult::mrYes, TModalResult::mrNo}, TModalResult::mrNo);
    EXPECT_EQ(shown.back().defaultButton, TModalResult::mrNo);
}

}  // namespace
}  // namespace velmora
