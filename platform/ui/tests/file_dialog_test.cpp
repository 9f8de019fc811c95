#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/controls/services/desktop_services.h"
#include "platform/os/folders.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

// The application's own dialogs, which the test bed stands in for elsewhere.
class FileDialogs : public testing::Test {
protected:
    static void SetUpTestSuite() { StartTestApplication(); }

    void SetUp() override {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::ofstream{folder_ / "t.xml"} << "<t/>";
    }

    // The dialog with `typed` in its name box, accepted as by the Open or Save button.
    static bool Accept(TFileDialog& request, const std::filesystem::path& typed) {
        request.fileName = typed;
        QTimer::singleShot(0, [] {
            if (auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
        });
        return Dialogs().ChooseFile(request);
    }

    // The dialog with `typed` typed into its name box and Enter pressed there, once the box has the focus.
    static bool Type(TFileDialog& request, const QString& typed) {
        QTimer poll;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{10};
        QObject::connect(&poll, &QTimer::timeout, [&poll, &typed, deadline] {
            auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* const name = dialog != nullptr ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            if (name == nullptr) return;
            dialog->activateWindow();
            name->setFocus();
            if (!name->hasFocus() && std::chrono::steady_clock::now() < deadline) return;
            poll.stop();
            EXPECT_TRUE(name->hasFocus());
            name->setText(typed);
            QKeyEvent press{QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier};
            QApplication::sendEvent(name, &press);
            if (dialog->isVisible()) dialog->reject();
        });
        poll.start(10);
        return Dialogs().ChooseFile(request);
    }

    const std::filesystem::path folder_ = TemporaryFolder() / "file_dialogs";
};

TEST_F(FileDialogs, ANameTypedWithTheDotsOfItsDatesTakesTheExtensionOfTheFilterChosen) {
    TFileDialog save{.kind = TFileDialog::Kind::Save,
                     .filter = "Text (*.txt)|*.txt|CSV (*.csv)|*.csv",
                     .defaultExt = "csv",
                     .fileName = folder_ / "proposed"};
    ASSERT_TRUE(Type(save, "ev_31.12.2026_0_00"));
    EXPECT_EQ(save.fileName, folder_ / "ev_31.12.2026_0_00.txt");
}

// The default extension is added to a name typed without one when it is accepted, and to no other.
TEST_F(FileDialogs, TheDefaultExtensionCompletesANameWithoutOneWhenItIsAccepted) {
    TFileDialog open{.kind = TFileDialog::Kind::Open, .filter = "XML (*.xml)|*.xml", .defaultExt = "xml"};
    ASSERT_TRUE(Accept(open, folder_ / "t"));
    EXPECT_EQ(open.fileName, folder_ / "t.xml");

    TFileDialog save{.kind = TFileDialog::Kind::Save, .filter = "Text (*.txt)|*.txt", .defaultExt = "txt"};
    ASSERT_TRUE(Accept(save, folder_ / "report"));
    EXPECT_EQ(save.fileName, folder_ / "report.txt");
    ASSERT_TRUE(Accept(save, folder_ / "report.csv"));
    EXPECT_EQ(save.fileName, folder_ / "report.csv");
}

// A saved file takes the extension of the filter chosen; a name proposed from a caption keeps the dots of its dates.
TEST_F(FileDialogs, ASavedNameTakesTheExtensionOfTheFilterChosen) {
    TFileDialog save{.kind = TFileDialog::Kind::Save,
                     .filter = "Text (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*",
                     .defaultExt = "csv"};
    ASSERT_TRUE(Accept(save, folder_ / "report"));
    EXPECT_EQ(save.fileName, folder_ / "report.txt");
    ASSERT_TRUE(Accept(save, folder_ / "plant_-_30.12.2026_00_00"));
    EXPECT_EQ(save.fileName, folder_ / "plant_-_30.12.2026_00_00.txt");
    ASSERT_TRUE(Accept(save, folder_ / "report.csv"));
    EXPECT_EQ(save.fileName, folder_ / "report.csv");
    save.filterIndex = 2;
    ASSERT_TRUE(Accept(save, folder_ / "report"));
    EXPECT_EQ(save.fileName, folder_ / "report.csv");
    save.filterIndex = 3;
    ASSERT_TRUE(Accept(save, folder_ / "other"));
    EXPECT_EQ(save.fileName, folder_ / "other.csv");
}

// A bare proposed name is saved where the last file was taken, never in the working folder of the program.
TEST_F(FileDialogs, ABareNameIsSavedInTheFolderOfTheLastFileTaken) {
    TFileDialog open{.kind = TFileDialog::Kind::Open, .filter = "XML (*.xml)|*.xml"};
    ASSERT_TRUE(Accept(open, folder_ / "t.xml"));
    TFileDialog save{.kind = TFileDialog::Kind::Save, .filter = "Text (*.txt)|*.txt", .defaultExt = "txt"};
    ASSERT_TRUE(Accept(save, "report"));
    EXPECT_EQ(save.fileName, folder_ / "report.txt");
    const std::filesystem::path other = folder_ / "other";
    std::filesystem::create_directories(other);
    ASSERT_TRUE(Accept(save, other / "first.txt"));
    ASSERT_TRUE(Accept(save, "second"));
    EXPECT_EQ(save.fileName, other / "second.txt");
}

// The first dialog of a program, given a bare name, opens in the user's home folder, not in the working folder the
// program was started in (often "/"). Run in a program of its own, where no dialog has been shown yet.
TEST_F(FileDialogs, TheFirstDialogOfAProgramSavesABareNameInTheHomeFolder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path home = folder_ / "home";
    std::filesystem::create_directories(home);
    const auto saveOnce = [&] {
        setenv("HOME", home.c_str(), 1);
        std::filesystem::current_path(folder_);
        TFileDialog save{.kind = TFileDialog::Kind::Save, .filter = "Text (*.txt)|*.txt", .defaultExt = "txt"};
        const bool saved = Accept(save, "report");
        std::fprintf(stderr, "%s\n", save.fileName.c_str());
        std::_Exit(saved && save.fileName == home / "report.txt" ? 0 : 1);
    };
    EXPECT_EXIT(saveOnce(), testing::ExitedWithCode(0), "");
}

// A font kept as it was in the font dialog comes back as it was. The dialog opened a font that is not installed
// (the schemes' own) on its stand-in's first style, and OK made a plain font bold.
TEST_F(FileDialogs, AFontKeptInTheFontDialogComesBackAsItWas) {
    for (const std::string name : {"MS Sans Serif", "Tahoma"}) {
        for (const bool bold : {false, true}) {
            TFontData font{.name = name, .height = -11};
            font.style.Set(TFontStyle::fsBold, bold);
            const TFontData before = font;
            QTimer::singleShot(0, [] {
                if (auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
            });
            ASSERT_TRUE(Dialogs().ChooseFont(font));
            EXPECT_EQ(font, before) << name << (bold ? " bold" : "");
        }
    }
}

}  // namespace
}  // namespace velmora
