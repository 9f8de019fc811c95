#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <thread>

#include "desktop/common/forms/screen_cursor.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class ScreenCursor : public testing::Test, public UiTestBed {
protected:
    static std::optional<Qt::CursorShape> Shown() {
        const QCursor* const cursor = QApplication::overrideCursor();
        return cursor != nullptr ? std::optional{cursor->shape()} : std::nullopt;
    }
};

TEST_F(ScreenCursor, NestedGuardsRestoreInReverseOrder) {
    {
        const auto busy = SetScreenCursor(Qt::WaitCursor);
        {
            const auto cross = SetScreenCursor(Qt::CrossCursor);
            EXPECT_EQ(Shown(), Qt::CrossCursor);
        }
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(Shown(), std::nullopt);
}

TEST_F(ScreenCursor, AGuardOnAWorkerThreadTouchesNothing) {
    std::thread worker{[] {
        const auto busy = SetScreenCursor(Qt::WaitCursor);
        EXPECT_NE(busy, nullptr);
    }};
    worker.join();
    EXPECT_EQ(Shown(), std::nullopt);
}

TEST_F(ScreenCursor, ACallbackThatIsDoneEndsTheWaitAtOnce) {
    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    WaitWithHooks(std::chrono::seconds{30}, false, true, Qt::WaitCursor, 7, [&](int data, bool& done) {
        EXPECT_EQ(data, 7);
        ++calls;
        done = true;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{10});
    EXPECT_EQ(Shown(), std::nullopt);
}

TEST_F(ScreenCursor, AWaitEndedByAnExceptionLeavesNothingBehind) {
    EXPECT_THROW(WaitWithHooks(std::chrono::seconds{30}, true, true, Qt::WaitCursor, 0,
                               [](int, bool&) { throw std::runtime_error{"stop"}; }),
                 std::runtime_error);
    EXPECT_EQ(Shown(), std::nullopt);
    QWidget window;
    Show(window);
    QLineEdit* const edit = new QLineEdit{&window};
    edit->show();
    edit->setFocus();
    TypeText("a");
    EXPECT_EQ(edit->text(), "a");
}

}  // namespace
}  // namespace velmora
