#include <gtest/gtest.h>

#include <QMessageBox>

#include "platform/ui/testing/ui_test_bed.h"
#include "platform/ui/title_bar.h"

namespace velmora {
namespace {

// A box with a short text and a long caption, such as the about box of a program with a long name.
TEST(TitleBar, AMessageBoxIsWideEnoughForItsCaption) {
    StartTestApplication();
    // Wider than the box's own least width, which a short caption would hide behind.
    const QString caption =
        QStringView{u"О программе \"Просмотр архива событий\" на узле диспетчерской станции насосной"}.toString();
    QMessageBox box{QMessageBox::Information, caption, "1.0"};
    box.addButton("OK", QMessageBox::AcceptRole);
    FitCaption(box);
    UiTestBed::Show(box);
    // The title bar holds the window's icon and buttons beside the caption.
    EXPECT_GE(box.width(), CaptionFittingWidth(box));
}

}  // namespace
}  // namespace velmora
