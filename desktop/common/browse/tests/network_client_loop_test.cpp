// The choosers hear the project servers that announce themselves, through the program's own main loop.
#include "desktop/common/browse/network_client_loop.h"

#include <gmock/gmock.h>

#include <QTreeWidgetItem>

#include "desktop/common/browse/browse_dialogs.h"
#include "desktop/common/client/network_client.h"
#include "platform/base/ini_file.h"
#include "platform/os/cp1251.h"
#include "platform/os/machine.h"
#include "platform/ui/qt_values.h"
#include "platform/ui/testing/ui_test_bed.h"
#include "server/projecthubsvc/network_server.h"
#include "tests/support/sandbox.h"
#include "tests/support/virtual_network.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::Contains;

class Discovery : public ::testing::Test, public UiTestBed {};

TEST_F(Discovery, AChooserListsUnderTheNetworkAServerThatAnnouncesItselfFromAnotherHost) {
    SKIP_UNLESS_ISOLATED();
    VirtualNetwork network;
    const VirtualHost& other = network.AddHost();
    TBrowseNodeDialog dialog;
    Show(dialog);
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.Tree().topLevelItemCount() == 2; }));
    QTreeWidgetItem* const lan = dialog.Tree().topLevelItem(1);
    ASSERT_EQ(FromQt(lan->text(0)), "Сеть"_cp);

    TNetworkServer announcer;
    {
        const HostVisit visit = other.Enter();
        ASSERT_TRUE(announcer.Open());
        announcer.Announce();
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return lan->childCount() == 1; })) << "nothing was heard";
    EXPECT_EQ(FromQt(lan->child(0)->text(0)), MachineName());
    const FoundServer heard{other.Address().Text(), MachineName(), true};
    EXPECT_THAT(NetworkClient().Servers(), Contains(heard));
    TMemIniFile settings;
    NetworkClient().SaveServers("RecentComputers", settings);
    EXPECT_EQ(settings.ReadString("RecentComputers", heard.address), MachineName()) << "kept for the next start";
}

// A datagram too short for a code closes the socket and the next tick opens a new one; each chooser opens the socket
// anew as well. The loop hears through whichever socket there is.
TEST_F(Discovery, TheLoopHearsThroughEverySocketThatTheClientOpens) {
    SKIP_UNLESS_ISOLATED();
    TNetworkClient client{50ms};
    client.Port = "18717";  // apart from the program's client, which stays open
    int errors = 0;
    client.OnError = [&](int, const std::string&) { ++errors; };
    int heard = 0;
    TNetworkClientLink link;
    link.OnServerFound = [&](const std::string&, const std::string&) { ++heard; };
    client.AddLink(link);
    TNetworkClientLoop loop{client};
    loop.Open();
    ASSERT_TRUE(client.SendTo(AsBytes("abc"), kLoopbackAddress));
    ASSERT_TRUE(ProcessEventsUntil([&] { return errors == 1 && client.IsOpen(); }));

    TNetworkServer announcer;
    announcer.Port = client.Port;
    ASSERT_TRUE(announcer.Open());
    announcer.Announce();
    ASSERT_TRUE(ProcessEventsUntil([&] { return heard == 1; }));
    const FoundServer loopback{"127.0.0.1", MachineName(), true};
    EXPECT_EQ(client.Servers(), std::vector{loopback});

    loop.Open();
    announcer.Announce();
    EXPECT_TRUE(ProcessEventsUntil([&] { return heard == 2; })) << "not heard after opening again";
    EXPECT_EQ(errors, 1);
    client.RemoveLink(link);
}

}  // namespace
}  // namespace velmora
