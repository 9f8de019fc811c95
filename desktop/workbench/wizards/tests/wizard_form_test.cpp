// The wizard frame's progress display: the bar's colour and the task-bar button follow the job's state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/common/forms/controls/small_controls.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/controls/services/message_box.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

using State = TTaskbarButton::ProgressState;

class QuietJob : public IServiceJob {
public:
    const JobTexts& Texts() const override { return texts; }
    ProgressRule Rule() const override { return ProgressRule::Straight; }
    bool Prepare(TJobController&) override { return true; }
    TVelServerModule* Module() override { return nullptr; }
    std::int32_t Start(std::string&) override { return 3; }
    void CheckAlive() override {}
    std::int32_t InProgress() override { return DB_PROGRESS_STILL_ACTIVE; }

    JobTexts texts{.caption = "Job",
                   .failureFormat = "Failed: %s.",
                   .cancelQuestion = "Cancel?",
                   .cancelling = "Cancelling",
                   .connectionLost = "Lost",
                   .logPrefix = "tst"};
};

struct Seen {
    QColor bar;
    State taskbar;
};

class WizardFormTest : public ::testing::Test {
protected:
    WizardFormTest() : form_{"Job", {"&Go|Input|", "&Go|Running|", "&Done|Done|", "&Close|Failed|", "&Close|Off|"}} {
        form_.Bind(controller_, [this] { controller_.Start(); });
        bar_ = form_.findChild<QProgressBar*>();
        normal_ = bar_->palette().color(QPalette::Highlight);
    }
    ~WizardFormTest() override { SetMessageBoxHandler(previous_); }

    // What the bar and the task-bar button show while the next message box is open; the box answers `answer`.
    void WatchBoxes(TModalResult answer) {
        previous_ = SetMessageBoxHandler([this, answer](const TMessageBox&) {
            seen_.push_back({bar_->palette().color(QPalette::Highlight), TTaskbarButton::Instance().State()});
            return answer;
        });
    }

    UiTestBed bed_;
    QuietJob job_;
    TJobController controller_{job_};
    TCustomWizardForm form_;
    QProgressBar* bar_ = nullptr;
    QColor normal_;
    std::vector<Seen> seen_;
    TMessageBoxHandler previous_;
};

TEST_F(WizardFormTest, TheBarWaitsInYellowWhileTheCancelQuestionIsOpenAndRunsOnAfterNo) {
    controller_.Start();
    controller_.Deliver({.msg = CM_PROGRESS_STATE, .wParam = DB_PROGRESS_STILL_ACTIVE, .lParam = 40});
    EXPECT_EQ(TTaskbarButton::Instance().Position(), 40);
    WatchBoxes(TModalResult::mrNo);

    EXPECT_FALSE(controller_.CloseQuery());

    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].taskbar, State::Paused);
    EXPECT_NE(seen_[0].bar, normal_);
    EXPECT_GT(seen_[0].bar.red(), seen_[0].bar.blue());  // yellow
    EXPECT_GT(seen_[0].bar.green(), seen_[0].bar.blue());
    EXPECT_EQ(controller_.Page(), WizardPage::Running);
    EXPECT_EQ(TTaskbarButton::Instance().State(), State::Normal);
    EXPECT_EQ(bar_->palette().color(QPalette::Highlight), normal_);
}

TEST_F(WizardFormTest, AFailureShowsItsMessageOverARedBarAndTheEndClearsTheTaskbarButton) {
    controller_.Start();
    WatchBoxes(TModalResult::mrOk);

    controller_.Deliver({.msg = CM_PROGRESS_STATE, .wParam = DB_PROGRESS_EXCEPTION, .sParam = "disk full"});

    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].taskbar, State::Error);
    EXPECT_GT(seen_[0].bar.red(), 2 * seen_[0].bar.green());  // red
    EXPECT_EQ(controller_.Page(), WizardPage::Failed);
    EXPECT_EQ(TTaskbarButton::Instance().State(), State::None);
}

TEST_F(WizardFormTest, TheFirstFieldThatTakesInputHasTheFocusAndTheButtonsComeLastInTheTabOrder) {
    auto* const shown = new QLineEdit;
    shown->setEnabled(false);
    auto* const file = new QLineEdit;
    auto* const comment = new QLineEdit;
    for (QWidget* const field :
         {static_cast<QWidget*>(shown), static_cast<QWidget*>(file), static_cast<QWidget*>(comment)}) {
        form_.InputPage().addWidget(field);
    }

    UiTestBed::Show(form_);

    EXPECT_EQ(QApplication::focusWidget(), file);
    EXPECT_EQ(file->nextInFocusChain(), comment);
    auto* const next = qobject_cast<QPushButton*>(comment->nextInFocusChain());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), "&Go");
}

TEST_F(WizardFormTest, MinimisedTheMainCaptionShowsThePerCentAndAFailureBringsTheProgramBackBeforeItsBox) {
    QWidget main;
    main.setWindowTitle("Main");
    UiTestBed::Show(main);
    TJobController controller{job_};
    TCustomWizardForm form{"Job", {"&Go|Input|", "&Go|Running|", "&Done|Done|", "&Close|Failed|", "&Close|Off|"}};
    form.Bind(controller, [&controller] { controller.Start(); });
    controller.Start();
    main.showMinimized();

    controller.Deliver({.msg = CM_PROGRESS_STATE, .wParam = DB_PROGRESS_STILL_ACTIVE, .lParam = 45});
    EXPECT_EQ(main.windowTitle(), "45% - Job");
    bool minimisedAtTheBox = true;
    previous_ = SetMessageBoxHandler([&](const TMessageBox&) {
        minimisedAtTheBox = main.isMinimized();
        return TModalResult::mrOk;
    });
    controller.Deliver({.msg = CM_PROGRESS_STATE, .wParam = DB_PROGRESS_EXCEPTION, .sParam = "disk full"});
    EXPECT_FALSE(minimisedAtTheBox);
    EXPECT_EQ(main.windowTitle(), "Main");
}

TEST_F(WizardFormTest, TheStepTitleIsBlueAndRedOnTheErrorPage) {
    const auto title = [this](const char* text) {
        for (QLabel* const label : form_.findChildren<QLabel*>()) {
            if (label->text() == text) return label->palette().color(label->foregroundRole());
        }
        return QColor{};
    };
    EXPECT_EQ(title("Input"), QColor(0, 102, 204));
    form_.SetPage(WizardPage::Failed);
    EXPECT_EQ(title("Failed"), QColor(Qt::red));
}

TEST_F(WizardFormTest, EnterInTheCommentPressesTheDefaultButtonAndCtrlEnterBreaksTheLine) {
    int starts = 0;
    TJobController idle{job_};
    TCustomWizardForm form{"Job", {"&Go|Input|", "&Go|Running|", "&Done|Done|", "&Close|Failed|", "&Close|Off|"}};
    form.Bind(idle, [&starts] { ++starts; });
    QPlainTextEdit* const memo = form.NewCommentMemo("Why?");
    form.InputPage().addWidget(memo);
    UiTestBed::Show(form);
    memo->setPlainText("one");
    const auto press = [memo](Qt::KeyboardModifiers modifiers) {
        QKeyEvent key{QEvent::KeyPress, Qt::Key_Return, modifiers};
        QApplication::sendEvent(memo, &key);
    };

    press(Qt::ControlModifier);
    EXPECT_EQ(memo->blockCount(), 2);
    EXPECT_EQ(starts, 0);
    press(Qt::NoModifier);
    EXPECT_EQ(memo->blockCount(), 2);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(memo->placeholderText(), "Why?");
}

}  // namespace
}  // namespace velmora
