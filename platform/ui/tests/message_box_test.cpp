#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "platform/controls/services/message_box.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// A long address in a refusal is one word wider than any box: it must wrap rather than lose its end.
TEST(MessageBoxes, AWordWiderThanTheBoxWrapsAndShowsWhole) {
    StartTestApplication();
    const std::string address(200, '7');
    bool fits = false;
    QTimer::singleShot(0, [&] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const auto* const label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        fits = label->width() >= label->minimumSizeHint().width() && label->geometry().right() < box->width();
        box->reject();
    });
    ShowMessageBox({.text = "Device \"line\" may have one output device at \"" + address + "\""});
    EXPECT_TRUE(fits);
}

}  // namespace
}  // namespace velmora
