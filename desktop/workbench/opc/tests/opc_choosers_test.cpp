// The server and tag choosers keep their places apart.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "desktop/workbench/opc/opc_tree.h"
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

}  // namespace
}  // namespace velmora
