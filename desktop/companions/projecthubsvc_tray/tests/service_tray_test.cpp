#include <gtest/gtest.h>
#include <QApplication>
#include <QTimer>

#include "desktop/companions/projecthubsvc_tray/service_tray.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class ServiceTray : public testing::Test, public UiTestBed {
protected:
    TrayStatus status;
    TrayModeHost host{.status = [this] { return status; }};
};

TEST_F(ServiceTray, ThePropertiesShowTheStateAndTheClients) {
    TServicePropsForm form{host.status};
    Show(form);
    EXPECT_EQ(FromQt(form.Value(TServicePropsForm::kServer).text()), "Остановлен"_cp);
    EXPECT_EQ(FromQt(form.Value(TServicePropsForm::kRemote).text()), "Запрещен"_cp);
    EXPECT_EQ(form.Value(TServicePropsForm::kRestarts).text(), "") << "no restart is counted before a connection";
    status = {.serverRunning = true,
              .restarts = 1,
              .remoteAccess = true,
              .clients = {{"192.0.2.7", 40001, std::chrono::system_clock::now()}}};
    form.Refresh();
    EXPECT_EQ(FromQt(form.Value(TServicePropsForm::kServer).text()), "Работает"_cp);
    EXPECT_EQ(form.Value(TServicePropsForm::kRestarts).text(), "1");
    EXPECT_EQ(form.Value(TServicePropsForm::kClients).text(), "1");
    ASSERT_EQ(form.Connections().topLevelItemCount(), 1);
    EXPECT_EQ(form.Connections().topLevelItem(0)->text(1), "40001");
}

TEST_F(ServiceTray, ThePropertiesWindowShowsTheStateOfACheckMadeFirst) {
    host.check = [this] { status.serverRunning = true; };
    TServiceTray tray{host};
    std::string shown;
    QTimer::singleShot(0, [&] {
        TServicePropsForm* const form = tray.OpenProperties();
        ASSERT_NE(form, nullptr);
        shown = FromQt(form->Value(TServicePropsForm::kServer).text());
        form->close();
    });
    tray.ShowProperties();
    EXPECT_EQ(shown, "Работает"_cp);
}

TEST_F(ServiceTray, NoKeepsTheServiceRunningAndYesStopsIt) {
    TServiceTray tray{host};
    int stops = 0;
    tray.OnStop = [&] { ++stops; };
    answers = {TModalResult::mrNo, TModalResult::mrYes};
    EXPECT_FALSE(tray.AskToStop());
    EXPECT_TRUE(tray.AskToStop());
    ASSERT_EQ(messageBoxes.size(), 2u);
    EXPECT_EQ(messageBoxes[0].icon, TMessageIcon::Warning);
    EXPECT_TRUE(messageBoxes[0].text.starts_with("ВНИМАНИЕ! Остановка службы"_cp));
}

TEST_F(ServiceTray, TheMenuOffersAboutPropertiesAndExit) {
    TServiceTray tray{host};
    QStringList captions;
    for (const QAction* const item : tray.Menu().actions()) captions << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(captions, (QStringList{ToQt("&О программе..."_cp), "-", ToQt("Сво&йства"_cp), "-", ToQt("В&ыход"_cp)}));
    EXPECT_EQ(tray.Menu().defaultAction()->text(), ToQt("Сво&йства"_cp));
}

}  // namespace
}  // namespace velmora
