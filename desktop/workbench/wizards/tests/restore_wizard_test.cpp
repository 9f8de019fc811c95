// The restore wizards' choice of the backup file, before any server is asked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "desktop/workbench/tree/source/tree_source.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

struct ChosenFiles : TDialogService {
    bool ChooseFile(TFileDialog& dialog) override {
        asked.push_back(dialog);
        dialog.fileName = "/backups/plant.zip";
        return true;
    }
    std::vector<TFileDialog> asked;
};

template <class Widget>
Widget* Labelled(QWidget& form, std::string_view caption) {
    for (QLabel* const label : form.findChildren<QLabel*>()) {
        if (label->text() == ToQt(caption)) return qobject_cast<Widget*>(label->buddy());
    }
    return nullptr;
}

QPushButton* Button(QWidget& form, std::string_view caption) {
    for (QPushButton* const button : form.findChildren<QPushButton*>()) {
        if (button->text() == ToQt(caption)) return button;
    }
    return nullptr;
}

// Runs `step` on the wizard that `run` shows, then closes it.
void WhileShown(const std::function<void()>& run, const std::function<void(QWidget&)>& step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{30};
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* const wizard = QApplication::activeModalWidget();
        if (wizard == nullptr) {
            if (std::chrono::steady_clock::now() > deadline) {
                poll.stop();
                ADD_FAILURE() << "the wizard never showed";
            }
            return;
        }
        poll.stop();
        step(*wizard);
        wizard->close();
    });
    poll.start(20);
    run();
}

TEST(RestoreWizardTest, BrowseAsksForAZipBackupOfItsOwnKindAndTakesTheChosenFile) {
    const UiTestBed bed;
    ChosenFiles files;
    TDialogService* const saved = InstallDialogs(&files);
    const ArchiveIdentity archive{.archiveId = 1, .archiveName = "Main", .nodeName = "Node1"};
    const struct {
        std::string_view filter;
        std::function<void()> run;
    } kWizards[] = {
        {"Резервные копии проектов (*.zip)|*.zip|Все файлы (*.*)|*.*"_cp,
         [] { ExecuteProjectRestore("localhost", "{P}", "Plant"); }},
        {"Резервные копии архивов (*.zip)|*.zip|Все файлы (*.*)|*.*"_cp,
         [&] { ExecuteArchiveRestore("localhost", "{P}", "Plant", archive); }},
    };
    for (const auto& wizard : kWizards) {
        SCOPED_TRACE(ToUtf8(wizard.filter));
        files.asked.clear();
        std::string taken;
        WhileShown(wizard.run, [&](QWidget& form) {
            QPushButton* const browse = Button(form, "Об&зор..."_cp);
            auto* const field = Labelled<QLineEdit>(form, "&Файл резерв. копии:"_cp);
            ASSERT_NE(browse, nullptr);
            ASSERT_NE(field, nullptr);
            browse->click();
            taken = field->text().toStdString();
        });
        ASSERT_EQ(files.asked.size(), 1u);
        EXPECT_EQ(files.asked[0].kind, TFileDialog::Kind::Open);
        EXPECT_EQ(files.asked[0].filter, wizard.filter);
        EXPECT_EQ(files.asked[0].defaultExt, "zip");
        EXPECT_EQ(taken, "/backups/plant.zip");
    }
    InstallDialogs(saved);
}

}  // namespace
}  // namespace velmora
