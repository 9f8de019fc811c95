// The new-project wizard's first page against the test's own project server: passwords shown as asterisks, the blank
// name.
#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

using testing::HasSubstr;

class NewProjectWizardTest : public ::testing::Test {
protected:
    NewProjectWizardTest() {
        previous_ = SetMessageBoxHandler([this](const TMessageBox& box) {
            messages_.push_back(box.text);
            return TModalResult::mrOk;
        });
    }
    ~NewProjectWizardTest() override { SetMessageBoxHandler(previous_); }

    static QLineEdit* Field(QWidget& wizard, const char* label) {
        for (QLabel* const each : wizard.findChildren<QLabel*>()) {
            if (each->text() == ToQt(label)) return qobject_cast<QLineEdit*>(each->buddy());
        }
        return nullptr;
    }
    static QPushButton* Create(QWidget& wizard) {
        for (QPushButton* const each : wizard.findChildren<QPushButton*>()) {
            if (each->text() == ToQt("&Создать"_cp)) return each;
        }
        return nullptr;
    }

    // Shows the wizard; once the driver list is in and "Создать" can be pressed, `step` acts on the window, then
    // the window closes.
    void Run(const std::function<void(QWidget&)>& step) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{30};
        std::function<void()> poll = [&] {
            QWidget* const wizard = QApplication::activeModalWidget();
            QPushButton* const create = wizard != nullptr ? Create(*wizard) : nullptr;
            // The test's server is the local one, which the server field shows as blank.
            if (QLineEdit* const host = wizard != nullptr ? Field(*wizard, "&Сервер проектов:"_cp) : nullptr) {
                if (host->text().isEmpty()) host->setText("localhost");
            }
            if (create != nullptr && (create->isEnabled() || std::chrono::steady_clock::now() > deadline)) {
                EXPECT_TRUE(create->isEnabled()) << "the wizard never became ready";
                step(*wizard);
                wizard->close();
                return;
            }
            QTimer::singleShot(20, poll);
        };
        QTimer::singleShot(0, poll);
        std::string server;
        std::string guid;
        std::string name;
        bool open = false;
        EXPECT_FALSE(ExecuteProjectCreateNew(server, guid, name, open));
    }

    std::optional<ChildProcess> server_{StartHub()};
    UiTestBed bed_;
    std::vector<std::string> messages_;
    TMessageBoxHandler previous_;
};

TEST_F(NewProjectWizardTest, ThePasswordAndItsConfirmationShowAsAsterisks) {
    Run([](QWidget& wizard) {
        for (const char* const label : {"&Пароль администратора:"_cp, "Под&тверждение пароля:"_cp}) {
            QLineEdit* const field = Field(wizard, label);
            ASSERT_NE(field, nullptr) << label;
            field->setText("secret");
            EXPECT_EQ(field->displayText(), "******") << label;
        }
    });
}

TEST_F(NewProjectWizardTest, ANameOfBlanksAloneLetsCreateBePressedAndTellsWhatANameMayNotBe) {
    Run([this](QWidget& wizard) {
        QLineEdit* const name = Field(wizard, "&Имя проекта:"_cp);
        ASSERT_NE(name, nullptr);
        name->setText("   ");
        QPushButton* const create = Create(wizard);
        ASSERT_TRUE(create->isEnabled());
        create->click();
    });
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_THAT(messages_[0], HasSubstr("Имя проекта не может быть пустым"_cp));
}

// The new-archive wizard on a node whose name nobody resolves: the driver list that cannot be read is asked for again
// whenever its box drops down, by the keyboard as by the mouse, is reported each time, and the box stays shut.
TEST(NewArchiveWizard, ADriverListThatCannotBeReadIsAskedForAgainWhenItsBoxDropsDown) {
    UiTestBed bed;
    std::vector<std::string> messages;
    const TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBox& box) {
        messages.push_back(box.text);
        return TModalResult::mrOk;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{30};
    std::optional<bool> shown;
    std::function<void()> poll = [&] {
        QWidget* const wizard = QApplication::activeModalWidget();
        if (wizard == nullptr || (messages.empty() && std::chrono::steady_clock::now() < deadline)) {
            QTimer::singleShot(20, poll);
            return;
        }
        EXPECT_EQ(messages.size(), 1U) << "the list is asked for once the window shows";
        for (QLabel* const label : wizard->findChildren<QLabel*>()) {
            auto* const box =
                label->text() == ToQt("&Драйвер:"_cp) ? qobject_cast<QComboBox*>(label->buddy()) : nullptr;
            if (box == nullptr) continue;
            box->showPopup();
            shown = box->view()->isVisible();
            box->hidePopup();
        }
        wizard->close();
    };
    QTimer::singleShot(0, poll);
    std::int32_t archiveId = -1;
    EXPECT_FALSE(ExecuteArchiveCreateNew(
        {.project = {.serverName = "127.0.0.1", .projectGuid = "{project}", .projectName = "Project"},
         .nodeId = 1,
         .nodeAddress = "node.invalid",
         .nodeName = "Node"},
        archiveId));
    SetMessageBoxHandler(previous);
    EXPECT_EQ(archiveId, 0);
    ASSERT_TRUE(shown.has_value());
    EXPECT_FALSE(*shown);
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_THAT(messages[1], HasSubstr("Не удается соединиться с узлом \"Node\""_cp));
}

}  // namespace
}  // namespace velmora
