#include <gtest/gtest.h>

#include <QApplication>

#include "desktop/workbench/dialogs/session_dialogs.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

TEST(ServerClients, OwnConnectionsAndNamesWithoutABackslashAreLeftOut) {
    const std::string clients =
        "[1],ClientName=WS1\\workbench.exe,ProjectName=Plant,UserName=admin,\"ConnectTime=29.12.2026 09:00:00\","
        "[2],ClientName=127.0.0.1\\service.exe,[3],ClientName=127.0.0.1\\agent,[4],ClientName=lonely,"
        "[5],ClientName=WS2\\workbench,ActiveDatabase={B},UserName=operator,"
        "[6],ClientName=WS3\\workbench,ActiveDatabase={missing}";
    const std::vector<ServerClientRow> rows = ServerClientRows(clients, "{A}=Alpha,{B}=Beta");
    const std::vector<ServerClientRow> expected = {
        {"WS1", "workbench", "Plant", "admin", "29.12.2026 09:00:00"},
        {"WS2", "workbench", "Beta", "operator", ""},
        {"WS3", "workbench", "", "", ""},
    };
    EXPECT_EQ(rows, expected);
}

TEST(ServerClients, StatesWithoutANameShowTheirNumber) {
    EXPECT_EQ(ServerStateName(0), "Остановлен"_cp);
    EXPECT_EQ(ServerStateName(1), "Работает"_cp);
    EXPECT_EQ(ServerStateName(2), "Сбой"_cp);
    EXPECT_EQ(ServerStateName(7), "7");
}

class PasswordDialog : public testing::Test, public UiTestBed {};

TEST_F(PasswordDialog, OkNeedsAPasswordUnlessEmptyIsAllowedAndBothFieldsMustMatch) {
    TChangePasswordDialog dialog;
    dialog.UpdateOk();
    EXPECT_FALSE(dialog.OkButton().isEnabled());
    dialog.PasswordEdit().setText("one");
    EXPECT_TRUE(dialog.OkButton().isEnabled());
    dialog.ConfirmEdit().setText("two");
    answers.push_back(TModalResult::mrOk);
    dialog.OkButton().click();
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(messageBoxes[0].text, "Введенные пароли не совпадают. Введите в оба поля один и тот же пароль."_cp);
    EXPECT_EQ(dialog.ModalResult(), TModalResult::mrNone);

    TChangePasswordDialog empty;
    empty.AllowEmpty = true;
    empty.UpdateOk();
    EXPECT_TRUE(empty.OkButton().isEnabled());
    empty.OkButton().click();
    EXPECT_EQ(empty.ModalResult(), TModalResult::mrOk);
}

TEST_F(PasswordDialog, IsWideEnoughForItsCaptionWithALongUserName) {
    TChangePasswordDialog dialog;
    dialog.SetUserName("Оператор смены насосной станции"_cp);
    EXPECT_EQ(FromQt(dialog.windowTitle()), "Изменение пароля для Оператор смены насосной станции"_cp);
    dialog.adjustSize();
    EXPECT_GT(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
}

TEST_F(PasswordDialog, TheLoginStartsInThePasswordWhenTheNameIsFilledIn) {
    TVelServerModule module;
    for (const std::string name : {"admin", ""}) {
        TChangeUserDialog dialog{module, "Plant"};
        dialog.SetUserName(name);
        Show(dialog);
        ProcessEvents();
        QLineEdit* expected = name.empty() ? &dialog.UserNameEdit() : &dialog.PasswordEdit();
        EXPECT_EQ(QApplication::focusWidget(), expected) << "name \"" << name << '"';
        EXPECT_EQ(FromQt(dialog.UserNameEdit().text()), name);
    }
}

TEST_F(PasswordDialog, ARefusedLoginLeavesThePasswordSelectedForTypingAgain) {
    TVelServerModule module;  // connected to no server: every login fails
    TChangeUserDialog dialog{module, "Plant"};
    dialog.SetUserName("admin");
    Show(dialog);
    ProcessEvents();
    dialog.PasswordEdit().setText("wrong");
    dialog.PasswordEdit().setCursorPosition(5);
    answers.push_back(TModalResult::mrOk);
    dialog.OkButton().click();
    ProcessEvents();
    ASSERT_EQ(messageBoxes.size(), 1U);
    EXPECT_EQ(dialog.ModalResult(), TModalResult::mrNone);
    EXPECT_EQ(QApplication::focusWidget(), &dialog.PasswordEdit());
    EXPECT_EQ(dialog.PasswordEdit().selectedText(), "wrong");
}

}  // namespace
}  // namespace velmora
