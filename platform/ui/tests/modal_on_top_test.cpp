#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "platform/controls/services/message_box.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// The operator station's pop-ups stay on top: a message box that opened beneath one would have its buttons under it.
TEST(ModalWindows, AMessageBoxStaysOnTopWhileAnotherWindowOfTheProgramDoes) {
    StartTestApplication();
    QWidget above;
    above.setWindowFlag(Qt::WindowStaysOnTopHint);
    for (const bool shown : {true, false}) {
        above.setVisible(shown);
        bool onTop = !shown;
        QTimer::singleShot(0, [&] {
            auto* const box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            box->reject();
        });
        ShowMessageBox({.text = "?", .buttons = {TModalResult::mrOk}});
        EXPECT_EQ(onTop, shown) << shown;
    }
}

}  // namespace
}  // namespace velmora
