#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include "desktop/common/reports/wait_print_form.h"
#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// A job of 100 steps that reports each one.
class Job : public TWaitPrintForm {
public:
    std::function<void(int step)> onStep;
    int done = 0;
    bool cancelled = false;

    void Execute() override {
        try {
            for (int step = 1; step <= 100; ++step) {
                if (onStep) onStep(step);
                PercentProgress(step);
                done = step;
            }
        } catch (const EAbort&) {
            cancelled = true;
            throw;
        }
    }
};

class WaitPrintForm : public testing::Test, public UiTestBed {};

TEST_F(WaitPrintForm, TheJobRunsOnceWhenShownAndTheWindowThenCloses) {
    Job job;
    job.Document = "Точки"_cp;
    job.onStep = [&](int step) {
        if (step == 50) SavePicture(Screenshot(job), "wait_print");
    };
    EXPECT_EQ(job.ShowModal(), TModalResult::mrOk);
    EXPECT_EQ(job.done, 100);
    EXPECT_TRUE(job.CanClose());
    EXPECT_TRUE(FromQt(job.StateLabel().text()).find("Выполнено 100%"_cp) != std::string::npos);
    EXPECT_TRUE(messageBoxes.empty());
}

// A job of one page gives no progress before it ends: the window shows its texts before the job starts.
TEST_F(WaitPrintForm, TheWindowIsPaintedBeforeTheJobRuns) {
    struct Painted : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            seen = seen || event->type() == QEvent::Paint;
            return false;
        }
    } painted;
    Job job;
    job.StateLabel().installEventFilter(&painted);
    bool paintedFirst = false;
    job.onStep = [&](int step) {
        if (step == 1) paintedFirst = painted.seen;
    };
    job.UpdateState(true);
    EXPECT_EQ(job.ShowModal(), TModalResult::mrOk);
    EXPECT_TRUE(paintedFirst);
}

TEST_F(WaitPrintForm, CancelStopsAtTheNextProgressWithoutAMessageAndClosingWaits) {
    Job job;
    job.onStep = [&](int step) {
        if (step == 10) {
            QCloseEvent close;
            QCoreApplication::sendEvent(&job, &close);  // Alt+F4 while the job runs
            EXPECT_TRUE(job.isVisible());
            job.CancelButton().click();
        }
    };
    job.ShowModal();
    EXPECT_TRUE(job.cancelled);
    EXPECT_EQ(job.done, 9);
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(WaitPrintForm, EscapeCancelsLikeTheButton) {
    Job job;
    job.onStep = [&](int step) {
        if (step != 10) return;
        QKeyEvent escape{QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier};
        QCoreApplication::sendEvent(&job, &escape);
    };
    job.ShowModal();
    EXPECT_TRUE(job.cancelled);
    EXPECT_EQ(job.done, 9);
}

TEST_F(WaitPrintForm, ALongDocumentNameIsShortenedToFitTheScreen) {
    Job job;
    job.Document = std::string(2000, 'x');
    job.UpdateState(true);
    EXPECT_LT(job.StateLabel().width(), job.screen()->availableGeometry().width());
    EXPECT_NE(FromQt(job.StateLabel().text()).find("..."), std::string::npos);
}

}  // namespace
}  // namespace velmora
