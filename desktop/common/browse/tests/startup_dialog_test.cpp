#include "desktop/common/browse/startup_dialog.h"

#include <gtest/gtest.h>

#include <QHeaderView>

#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class StartupDialog : public ::testing::Test, public UiTestBed {
protected:
    std::filesystem::path file = std::filesystem::path{::testing::TempDir()} /
                                 ("startup_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".cfg");
    TChosenNode node{
        .serverName = "127.0.0.1", .projectGuid = "{A}", .projectName = "Plant", .nodeName = "plc", .nodeId = 3};
};

TEST_F(StartupDialog, TheSameNodeOfAProjectIsListedOnce) {
    TStartupDialog dialog{file};
    dialog.AskNode = [this](TChosenNode& chosen) {
        chosen = node;
        return true;
    };
    dialog.AutoRunBox().setChecked(true);
    dialog.AddNode();
    dialog.AddNode();
    EXPECT_EQ(dialog.List().Count(), 1);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text,
              "Узел \"plc\" проекта \"Plant на Мой компьютер\" уже существует в списке автозагрузки."_cp);
    EXPECT_EQ(FromQt(dialog.Grid().topLevelItem(0)->text(1)), "plc");
}

TEST_F(StartupDialog, AnEmptyListAsksAndThenSavesWithAutostartOff) {
    {
        TStartupDialog dialog{file};
        dialog.AutoRunBox().setChecked(true);
        dialog.Delay().setValue(30);
        answers = {TModalResult::mrNo};
        EXPECT_FALSE(dialog.Store());
        answers = {TModalResult::mrYes};
        EXPECT_TRUE(dialog.Store());
        EXPECT_FALSE(dialog.AutoRunBox().isChecked());
        ASSERT_EQ(messageBoxes.size(), 2u);
        EXPECT_EQ(messageBoxes[0].caption, "Автоматический запуск Велмора-САУ"_cp);
    }
    const TStartupIniFile saved{file};
    EXPECT_FALSE(saved.AutoRun());
    EXPECT_EQ(saved.ZDelay(), 30);
}

TEST_F(StartupDialog, EntriesMoveAndKeepTheirSelection) {
    TStartupDialog dialog{file};
    dialog.AutoRunBox().setChecked(true);
    int next = 1;
    dialog.AskNode = [&](TChosenNode& chosen) {
        chosen = node;
        chosen.nodeId = next;
        chosen.nodeName = "n" + std::to_string(next++);
        return true;
    };
    dialog.AddNode();
    dialog.AddNode();
    dialog.MoveSelected(-1);
    EXPECT_EQ(dialog.List().Items(0).nodeName, "n2");
    EXPECT_EQ(dialog.Grid().indexOfTopLevelItem(dialog.Grid().currentItem()), 0);
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.List().Items(0).nodeName, "n1");
}

TEST_F(StartupDialog, BothColumnsStayInSightInTheSmallestWindow) {
    TStartupDialog dialog{file};
    dialog.adjustSize();
    Show(dialog);
    ProcessEvents();
    const QHeaderView& header = *dialog.Grid().header();
    const int width = dialog.Grid().viewport()->width();
    for (int column = 0; column < 2; ++column) {
        EXPECT_GT(header.sectionSize(column), 40) << column;
        EXPECT_LE(header.sectionViewportPosition(column) + header.sectionSize(column), width) << column;
    }
}

}  // namespace
}  // namespace velmora
