#include <gtest/gtest.h>

#include <QMessageBox>

#include "platform/ui/testing/ui_test_bed.h"
#include "platform/ui/title_bar.h"

namespace velmora {
namespace {

// A box with a short text and a long caption, such as the about box of a program with a long name.
TEST(TitleBar, AMessageBoxIsWideEnoughForItsCaption) {
    StartTestApplication();
    QMessageBox box{QMessageBox::Information, QStringView{u"О программе \"TablePrint\" на узле станции"}.toString(),
                    "1.0"};
    box.addButton("OK", QMessageBox::AcceptRole);
    FitCaption(box);
    UiTestBed::Show(box);
    // The title bar holds the window's icon and buttons beside the caption.
    EXPECT_GE(box.width(), CaptionFittingWidth(box));
}

}  // namespace
}  // namespace velmora
