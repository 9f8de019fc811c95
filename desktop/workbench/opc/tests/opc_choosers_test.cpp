// The server and tag choosers keep their places apart.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora
