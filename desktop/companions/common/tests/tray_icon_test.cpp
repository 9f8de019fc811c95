#include <gtest/gtest.h>
#include <QMenu>

#include "desktop/companions/common/tray_icon.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class TrayIcon : public testing::Test, public UiTestBed {};

TEST_F(TrayIcon, OnlyTheShortPartOfTheHintIsShownAndCut) {
    TTrayIcon2 tray;
    tray.SetHint("Short|the long part");
    EXPECT_EQ(tray.ShownHint(), "Short");
    tray.SetHint(std::string(200, 'x'));
    EXPECT_EQ(tray.ShownHint().size(), 127u);
}

TEST_F(TrayIcon, APopupMayBeRefusedAndAMenuWithoutAutoPopupNeverOpens) {
    TTrayIcon2 tray;
    QMenu menu;
    menu.addAction("Exit");
    tray.SetPopupMenu(&menu);
    tray.OnPopup = [](bool& allow) { allow = false; };
    tray.Popup();
    EXPECT_FALSE(menu.isVisible());
    tray.OnPopup = nullptr;
    tray.SetPopupMenu(&menu, /*autoPopup=*/false);
    tray.Popup();
    EXPECT_FALSE(menu.isVisible());
    tray.SetPopupMenu(&menu);
    tray.Popup();
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(TrayIcon, ClicksReachTheirEventsAndTheListPictureWins) {
    TTrayIcon2 tray;
    int clicks = 0, doubles = 0;
    tray.OnClick = [&] { ++clicks; };
    tray.OnDblClick = [&] { ++doubles; };
    emit tray.Icon().activated(QSystemTrayIcon::Trigger);
    emit tray.Icon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubles, 1);
    tray.SetIcon(RuntimeIcon());
    tray.SetImages({ServerIcon()});
    EXPECT_FALSE(tray.Icon().icon().isNull());
    tray.SetVisible(true);
    tray.SetVisible(true);
    EXPECT_TRUE(tray.Visible());
}

}  // namespace
}  // namespace velmora
