#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "opc/server/tray/opc_tray.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

class OpcTray : public testing::Test, public UiTestBed {
protected:
    OpcTray() { SetApplicationTitle("Сервер данных OPC Data Access Велмора-САУ"_cp); }

    std::size_t connections = 0;
    std::filesystem::path log = "/var/data/opcdaserver/opcdaserver.log";
    OpcTrayHost host{.connections = [this] { return connections; }, .logFile = [this] { return log; }};
    std::vector<std::vector<std::string>> spawned;

    void Watch(TOpcServerTray& tray) {
        tray.Spawn = [this](const std::vector<std::string>& words) { spawned.push_back(words); };
    }
};

TEST_F(OpcTray, TheMenuOffersAboutPropertiesJournalAndStop) {
    TOpcServerTray tray{host};
    QStringList captions;
    for (const QAction* const item : tray.Menu().actions()) captions << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(captions, (QStringList{ToQt("&О программе..."_cp), "-", ToQt("Сво&йства"_cp), ToQt("&Журнал"_cp), "-",
                                     ToQt("О&становить"_cp)}));
    EXPECT_EQ(tray.Menu().defaultAction()->text(), ToQt("Сво&йства"_cp));
}

TEST_F(OpcTray, ThePropertiesCountTheConnectionsEverySecond) {
    connections = 2;
    TOpcPropsForm form{host.connections};
    Show(form);
    EXPECT_EQ(FromQt(form.windowTitle()), "Свойства: Сервер данных OPC Data Access Велмора-САУ"_cp);
    EXPECT_EQ(FromQt(form.Value(TOpcPropsForm::kState).text()), "Работает"_cp);
    EXPECT_EQ(form.Value(TOpcPropsForm::kConnections).text(), "2");
    EXPECT_FALSE(form.Value(TOpcPropsForm::kPlace).toolTip().isEmpty());
    const QList<QPushButton*> buttons = form.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "OK");
    connections = 5;
    EXPECT_TRUE(WaitUntil([&] {
        QApplication::processEvents();
        return form.Value(TOpcPropsForm::kConnections).text() == "5";
    })) << form.Value(TOpcPropsForm::kConnections).text().toStdString();
}

TEST_F(OpcTray, TheJournalOpensTheCurrentLogAndNothingWithoutOne) {
    TOpcServerTray tray{host};
    Watch(tray);
    tray.OpenJournal();
    log.clear();
    tray.OpenJournal();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "/var/data/opcdaserver/opcdaserver.log"}));
}

TEST_F(OpcTray, StoppingAsksOnlyWhileClientsAreConnected) {
    TOpcServerTray tray{host};
    EXPECT_TRUE(tray.AskToStop());
    EXPECT_TRUE(messageBoxes.empty());
    connections = 3;
    answers = {TModalResult::mrNo, TModalResult::mrYes};
    EXPECT_FALSE(tray.AskToStop());
    EXPECT_TRUE(tray.AskToStop());
    ASSERT_EQ(messageBoxes.size(), 2u);
    EXPECT_EQ(messageBoxes[0].icon, TMessageIcon::Warning);
    EXPECT_NE(messageBoxes[0].text.find("клиентов: 3"_cp), std::string::npos);
}

TEST_F(OpcTray, WhileThePropertiesAreOpenTheMenuStaysShutAndNothingElseRuns) {
    TOpcServerTray tray{host};
    Watch(tray);
    bool popupAllowed = true;
    bool stopAllowed = true;
    QTimer::singleShot(0, [&] {
        TOpcPropsForm* const form = tray.OpenProperties();
        ASSERT_NE(form, nullptr);
        tray.Icon().OnPopup(popupAllowed);
        stopAllowed = tray.AskToStop();
        tray.OpenJournal();
        form->close();
    });
    tray.ShowProperties();
    EXPECT_FALSE(popupAllowed);
    EXPECT_FALSE(stopAllowed);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(tray.OpenProperties(), nullptr);
}

}  // namespace
}  // namespace velmora
