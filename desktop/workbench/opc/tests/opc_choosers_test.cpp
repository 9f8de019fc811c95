// The server and tag choosers: their places, their fields and what they say of a server they cannot reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidgetItem>
#include <cstdlib>

#include "desktop/workbench/opc/opc_tree.h"
#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class OpcChoosers : public testing::Test, public UiTestBed {};

TEST_F(OpcChoosers, TheTagChooserDoesNotOpenInTheBoundsOfTheServerChooser) {
    QRect narrow;
    {
        TBrowseOpcServerDialog servers;
        Show(servers);
        narrow = QRect{30, 40, servers.minimumWidth(), 300};
        servers.setGeometry(narrow);
        servers.hide();
    }
    TBrowseOpcTagDialog tags{"Velmora.OPC.DataServer.4"};
    Show(tags);
    EXPECT_NE(tags.geometry(), narrow);
    EXPECT_GT(tags.width(), tags.fontMetrics().horizontalAdvance(tags.windowTitle()));
}

// A longer item ID or server name would be kept cut by the project without a word.
TEST_F(OpcChoosers, TheEditTakesNoMoreThanTheDeviceAddressHolds) {
    TBrowseOpcTagDialog tags{"Velmora.OPC.DataServer.4"};
    Show(tags);
    tags.FolderEdit().insert(QString(140, QChar{'t'}));  // as typing or a paste does
    EXPECT_EQ(tags.FolderEdit().text(), QString(128, QChar{'t'}));
    TBrowseOpcServerDialog servers;
    EXPECT_EQ(servers.FolderEdit().maxLength(), 128);
}

// The workbench's texts are Russian; an English environment must not turn the server's failure into English.
TEST_F(OpcChoosers, AServerUnknownHereIsReportedInTheWorkbenchsLanguage) {
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    TBrowseOpcTagDialog tags{"No.Such.Server.1"};
    Show(tags);
    ASSERT_TRUE(ProcessEventsUntil([&] { return tags.Tree().topLevelItemCount() > 0; }));
    TDataTreeItem* const host = tags.Tree().GetSelectedItem();
    ASSERT_NE(host, nullptr);
    tags.Tree().NodeOf(host)->setExpanded(true);
    ASSERT_EQ(host->GetItemCount(), 1);
    tags.Tree().NodeOf(host->GetItem(0))->setExpanded(true);
    ::unsetenv("LC_ALL");
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_THAT(messageBoxes[0].text, testing::HasSubstr("Недопустимая строка с указанием класса"_cp));
    EXPECT_THAT(messageBoxes[0].text, testing::Not(testing::HasSubstr("Invalid class string")));
}

}  // namespace
}  // namespace velmora
