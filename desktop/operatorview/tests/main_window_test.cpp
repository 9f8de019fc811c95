// The main window's own menus: the File menu holds the picture commands with their shortcuts, the View menu the tool
// bar, the window options and zoom, the scheme menu of the window can bring the tool bar back, and the node's schemes
// are listed by name. The history holds nine schemes, and the arrows of its buttons drop down its menus. The logon
// dialog masks the password.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include "desktop/operatorview/main_window.h"
#include "desktop/operatorview/scheme_container.h"
#include "desktop/operatorview/scheme_frame.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "desktop/operatorview/user_dialogs.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

using namespace velmora;

namespace {

class MainWindow : public testing::Test, public UiTestBed {
protected:
    MainWindow() {
        Station().settings.noZoom = false;
        Station().container = container.Get();
    }
    ~MainWindow() override { Station().container = nullptr; }

    // The captions of a menu of the menu bar as it opens; "-" for a separator.
    std::vector<std::string> Menu(TMsMainForm& window, const char* caption) {
        std::vector<std::string> captions;
        for (QAction* const action : window.findChild<QMenuBar*>()->actions()) {
            if (FromQt(action->text()) != caption) continue;
            QMenu* const menu = action->menu();
            QMetaObject::invokeMethod(menu, "aboutToShow");
            for (QAction* const item : menu->actions()) {
                captions.push_back(item->isSeparator() ? "-" : FromQt(item->text()));
            }
        }
        return captions;
    }

    test::FakeStation station;
    Owned<TMsContainer> container = NewOwned<TMsContainer>();
};

TEST_F(MainWindow, TheFileAndViewMenusHoldTheirOwnCommandsWithTheirShortcuts) {
    TMsMainForm window;
    EXPECT_EQ(Menu(window, "&Файл"_cp),
              (std::vector<std::string>{"&Сохранить снимок...\tCtrl+S"_cp, "&Копировать\tCtrl+C"_cp, "-",
                                        "Пара&метры страницы..."_cp, "&Печать...\tCtrl+P"_cp}));
    EXPECT_EQ(Menu(window, "&Вид"_cp),
              (std::vector<std::string>{"Панель &инструментов"_cp, "&Подсказки элементов"_cp, "-",
                                        "Выравнивать кра&я окна"_cp, "За&фиксировать положение окна"_cp, "-",
                                        "У&величить масштаб\tCtrl+="_cp, "У&меньшить масштаб\tCtrl+-"_cp,
                                        "Показать вс&е\tCtrl+0"_cp}));
}

TEST_F(MainWindow, TheSchemeMenuCanBringTheToolBarBack) {
    TMsMainForm window;
    const TMenuItems items = window.SchemeMenu();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().caption, "Панель &инструментов"_cp);
    EXPECT_TRUE(items.front().checked);
    items.front().onClick();
    EXPECT_FALSE(window.SchemeMenu().front().checked);

    Station().settings.showToolBar = false;
    EXPECT_NE(window.SchemeMenu().front().caption, "Панель &инструментов"_cp);
}

TEST_F(MainWindow, TheSchemeListIsInTheOrderOfTheNamesWhateverTheirCase) {
    std::int32_t id = 0;
    for (const char* name : {"Вода"_cp, "бойлер"_cp, "Авария"_cp, "Шаблон"_cp}) {
        SchemeRecord row{};
        row.schemeNo = ++id;
        row.schemeId = 100 + id;
        row.schemeName = name;
        row.windowType = SchemeWindowType::Main;
        row.schemeType = name == std::string_view{"Шаблон"_cp} ? SchemeType::Template : SchemeType::Scheme;
        container->UpdateSchemeFrame(row, {}, false);
    }
    TMsMainForm window;
    TMenuItem schemes;
    window.FillSchemeMenu(schemes);
    std::vector<std::string> names;
    for (const TMenuItem& item : schemes.items) names.push_back(item.caption);
    EXPECT_EQ(names, (std::vector<std::string>{"Авария"_cp, "бойлер"_cp, "Вода"_cp}));
}

TEST_F(MainWindow, TheHistoryHoldsNineSchemesAndItsMenusGoBackAndForward) {
    constexpr std::string_view kEmpty =
        "object Empty: TScheme\r\n  Left = 0\r\n  Top = 0\r\n  Width = 0\r\n  Height = 0\r\nend\r\n";
    for (int no = 1; no <= 10; ++no) {
        SchemeRecord row{};
        row.schemeNo = no;
        row.schemeId = 100 + no;
        row.schemeName = "S" + std::to_string(no);
        row.windowType = SchemeWindowType::Main;
        container->UpdateSchemeFrame(row, kEmpty, true);
    }
    TMsMainForm window;
    const auto show = [&](int no) { window.ShowFrame(container->FindSchemeFrame(100 + no)); };
    const auto names = [](const std::vector<THistoryEntry>& list) {
        std::string text;
        for (const THistoryEntry& entry : list) text += entry.name + " ";
        return text;
    };
    for (int no = 1; no <= 10; ++no) show(no);
    show(10);
    EXPECT_EQ(names(window.BackList()), "S9 S8 S7 S6 S5 S4 S3 S2 S1 ");
    EXPECT_TRUE(window.ForwardList().empty());

    QToolButton* back = nullptr;
    for (QToolButton* const button : window.findChildren<QToolButton*>()) {
        if (FromQt(button->text()) == "Назад"_cp) back = button;
    }
    ASSERT_TRUE(back != nullptr && back->menu() != nullptr);
    QMetaObject::invokeMethod(back->menu(), "aboutToShow");
    ASSERT_EQ(back->menu()->actions().size(), 9);
    EXPECT_EQ(FromQt(back->menu()->actions()[1]->text()), "S8");
    EXPECT_EQ(FromQt(back->toolTip()), "Назад на \"S9\""_cp);

    // Two back at once, chosen in the menu: the skipped scheme and the one left come forward in the order going
    // forward shows them.
    back->menu()->actions()[1]->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Frame()->row.schemeId, 108);
    EXPECT_EQ(names(window.ForwardList()), "S9 S10 ");
    EXPECT_EQ(names(window.BackList()), "S7 S6 S5 S4 S3 S2 S1 ");
    window.Navigate(1, 0);
    EXPECT_EQ(window.Frame()->row.schemeId, 109);
    EXPECT_EQ(names(window.ForwardList()), "S10 ");
    show(3);
    EXPECT_TRUE(window.ForwardList().empty());
    EXPECT_EQ(names(window.BackList()), "S9 S8 S7 S6 S5 S4 S3 S2 S1 ");
}

TEST_F(MainWindow, TheLogonDialogMasksThePasswordWithStars) {
    std::string shown;
    QTimer::singleShot(0, [&] {
        QWidget* const dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* const password = dialog->findChild<QLineEdit*>("PasswordEdit");
        ASSERT_NE(password, nullptr);
        password->setText("abc");
        shown = FromQt(password->displayText());
        dialog->close();
    });
    EXPECT_FALSE(ShowLogonDialog({}, "operator"));
    EXPECT_EQ(shown, "***");
}

// What the operator types at once goes into the field to fill, not to the OK button, which Enter would press.
TEST_F(MainWindow, TheUserDialogsOpenWithTheKeysInTheFieldToFill) {
    const auto focused = [](const std::function<void()>& open) {
        std::string name;
        QTimer::singleShot(0, [&] {
            QWidget* const dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            if (QWidget* const field = dialog->focusWidget()) name = field->objectName().toStdString();
            dialog->close();
        });
        open();
        return name;
    };
    EXPECT_EQ(focused([] { ShowLogonDialog({}, {}); }), "UserNameEdit");
    EXPECT_EQ(focused([] { ShowLogonDialog({}, "operator"); }), "PasswordEdit");
    EXPECT_EQ(focused([] { ShowLogoffDialog(); }), "ModeCombo");
}

}  // namespace
