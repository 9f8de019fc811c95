#include <gtest/gtest.h>

#include "desktop/companions/runtimeadmin/select_project.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "tests/support/node/test_node.h"

namespace velmora {
namespace {

class SelectProjectDialog : public testing::Test, public UiTestBed {};

TEST_F(SelectProjectDialog, ARunningNodeIsKnownByItsProjectWithCaseAndItsNumber) {
    NodeConfig config;
    TestNode node{config};
    const std::string guid{node.Shm().header->projectGuid.View()};
    const int nodeId = node.Shm().root->nodeId;
    EXPECT_TRUE(NodeRunsHere(guid, nodeId));
    EXPECT_FALSE(NodeRunsHere(guid, nodeId + 1));
    std::string otherCase = guid;
    for (char& c : otherCase)
        c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
    if (otherCase != guid) {
        EXPECT_FALSE(NodeRunsHere(otherCase, nodeId));
    }
}

TEST_F(SelectProjectDialog, CancellingAsksAndNoKeepsTheDialogOpen) {
    TSelectProjectDialog dialog;
    Show(dialog);
    EXPECT_EQ(FromQt(dialog.windowTitle()), "Велмора-САУ"_cp);
    ProcessEvents();
    messageBoxes.clear();  // the tree's own: no project server runs here
    answers = {TModalResult::mrNo, TModalResult::mrYes};
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, "Отменить запуск Велмора-САУ?"_cp);
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(StartupProjectRecord, TextsAreCutToTheirFieldsAndTheReservedBytesStay) {
    StartupProject project;
    project.reserved[0] = 0x5A;
    project.projectServers = std::string(300, 's');
    project.nodeName = std::string(40, 'n');
    EXPECT_EQ(project.projectServers.View().size(), 127u);
    EXPECT_EQ(project.nodeName.View().size(), 31u);
    EXPECT_EQ(project.reserved[0], 0x5A);
}

}  // namespace
}  // namespace velmora
