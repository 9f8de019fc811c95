#include "desktop/common/browse/history.h"

#include <gtest/gtest.h>

#include "platform/os/cp1251.h"
#include "platform/ui/testing/ui_test_bed.h"

namespace velmora {
namespace {

class History : public ::testing::Test, public UiTestBed {};

std::vector<std::string> Files(const TRecentFileList& list) {
    std::vector<std::string> files;
    for (int i = 0; i < list.GetCount(); ++i) files.push_back(list.GetFile(i));
    return files;
}

TEST_F(History, EntriesParseBackIntoServerKeyAndName) {
    const TRecentProject project = ParseRecentProject(MakeEntry("plc1", "{GUID}", "Plant"));
    EXPECT_EQ(project.server, "plc1");
    EXPECT_EQ(project.key, "{GUID}");
    EXPECT_EQ(project.name, "Plant");
    const TRecentProject nameless = ParseRecentProject("plc1:{GUID}");
    EXPECT_EQ(nameless.key, "{GUID}");
    EXPECT_EQ(nameless.name, "");
    const TRecentProject unc = ParseRecentProject("\\\\plc2\\{GUID}\\Mine");
    EXPECT_EQ(unc.server, "plc2");
    EXPECT_EQ(unc.key, "{GUID}");
    EXPECT_EQ(unc.name, "Mine");
}

TEST_F(History, RecentProjectsMoveToTheTopAndFavouritesKeepTheirPlace) {
    TRecentProjects recent;
    recent.AddProject("a", "{1}", "One");
    recent.AddProject("b", "{2}", "Two");
    recent.AddProject("a", "{1}", "One");
    EXPECT_EQ(Files(recent), (std::vector<std::string>{"a:{1}\\One", "b:{2}\\Two"}));
    EXPECT_EQ(recent.IndexOfProject("b", "{2}"), 1);
    recent.RemoveProject("b", "{2}");
    EXPECT_EQ(recent.IndexOfProject("b", "{2}"), -1);

    TFavoritesProjects favourites;
    favourites.AddProject("a", "{1}", "One");
    favourites.AddProject("b", "{2}", "Two");
    favourites.AddProject("a", "{1}", "One");
    EXPECT_EQ(Files(favourites), (std::vector<std::string>{"a:{1}\\One", "b:{2}\\Two"}));
    answers = {TModalResult::mrNo};
    favourites.Clear();
    EXPECT_EQ(favourites.GetCount(), 2);
    EXPECT_EQ(messageBoxes.at(0).text, "Вы действительно хотите очистить список избранных проектов?"_cp);
    answers = {TModalResult::mrYes};
    favourites.Clear();
    EXPECT_EQ(favourites.GetCount(), 0);
}

TEST_F(History, ThisComputerIsNoRecentServer) {
    TRecentServers servers;
    servers.AddServer("localhost");
    servers.AddServer("Мой компьютер"_cp);
    servers.AddServer("127.0.0.1");
    EXPECT_EQ(servers.GetCount(), 0);
    servers.AddServer("10.0.0.7");
    EXPECT_EQ(Files(servers), (std::vector<std::string>{"10.0.0.7"}));
}

}  // namespace
}  // namespace velmora
